// Reference counting shared by the device's objects: each starts with one
// reference, owned by whoever created it, and deletes itself at zero.
#pragma once

#include <utility>

#include "platform/com.h"

namespace platform::d3d {

template <class Interface>
class ComObject : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID interfaceId, void** object) override {
    if (object == nullptr) {
      return E_POINTER;
    }
    if (!(interfaceId == IID_IUnknown)) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    *object = static_cast<IUnknown*>(this);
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

 private:
  ULONG references_ = 1;
};

// A counted reference held by the device (bound textures, stream sources).
template <class Interface>
class ComRef {
 public:
  ComRef() = default;
  explicit ComRef(Interface* object) : object_(object) {
    if (object_ != nullptr) {
      object_->AddRef();
    }
  }
  ComRef(const ComRef& other) : ComRef(other.object_) {}
  ComRef(ComRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ComRef& operator=(ComRef other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~ComRef() {
    if (object_ != nullptr) {
      object_->Release();
    }
  }

  Interface* get() const { return object_; }

 private:
  Interface* object_ = nullptr;
};

}  // namespace platform::d3d
