// The IUnknown half shared by the platform's single-interface COM-style
// objects: each starts with one reference, owned by whoever created it,
// deletes itself at the last release, and answers QueryInterface for
// IUnknown and the interfaces it names.
#pragma once

#include "platform/com.h"

namespace platform {

template <class Interface>
class ComObject : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID interfaceId, void** object) override {
    if (object == nullptr) {
      return E_POINTER;
    }
    if (!(interfaceId == IID_IUnknown) && !AnswersTo(interfaceId)) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    *object = static_cast<Interface*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) {
      delete this;
    }
    return left;
  }

 protected:
  virtual ~ComObject() = default;

  // The interfaces besides IUnknown that QueryInterface hands out.
  virtual bool AnswersTo(REFIID) const { return false; }

 private:
  ULONG references_ = 1;
};

}  // namespace platform
