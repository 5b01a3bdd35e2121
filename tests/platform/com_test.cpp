// Initialisation counting and object creation through the class registry.
#include "platform/com.h"

#include <gtest/gtest.h>

namespace {

// Counter is a minimal COM object, and MakeCounter is the factory registered for its class id
// before each test. CoCreateInstance finds the factory through the registry, and the tests then
// follow its results and the object's reference count. Each test balances its CoInitialize calls,
// because the initialisation count belongs to the thread and would carry over to the next test.
constexpr CLSID kCounterClass = {0x1234ABCD, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};
// Only the last byte differs from the registered id, so a lookup that compares less than the whole
// id would be caught.
constexpr CLSID kUnknownClass = {0x1234ABCD, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 9}};
constexpr IID kOtherInterface = {0x0BADF00D, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};

class Counter final : public IUnknown {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID interfaceId, void** object) override {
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
    // The count is copied first because the member no longer exists once the object has deleted
    // itself.
    const ULONG left = --references_;
    if (left == 0) {
      delete this;
    }
    return left;
  }

 private:
  // Being private, it leaves Release as the only way to destroy a Counter and rules out one on the
  // stack.
  ~Counter() = default;
  ULONG references_ = 0;
};

// The factory holds its own reference during the query. On success the count goes 1, 2, 1 and the
// caller owns the one left; on failure it goes 1, 0 and the object is freed.
HRESULT MakeCounter(REFIID interfaceId, void** object) {
  auto* counter = new Counter();
  counter->AddRef();
  const HRESULT result = counter->QueryInterface(interfaceId, object);
  counter->Release();
  return result;
}

class ComTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::RegisterComClass(kCounterClass, MakeCounter); }
};

TEST_F(ComTest, InitialisationIsCountedPerThread) {
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  CoUninitialize();
  CoUninitialize();
  // S_OK again, not S_FALSE, shows that the count had returned to zero.
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  CoUninitialize();
}

TEST_F(ComTest, UnbalancedUninitialiseIsHarmlessAndKeepsObjectsAlive) {
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  void* object = nullptr;
  ASSERT_EQ(CoCreateInstance(kCounterClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
            S_OK);
  ASSERT_NE(object, nullptr);
  auto* counter = static_cast<IUnknown*>(object);
  CoUninitialize();
  // This call and the next have no matching CoInitialize; the S_OK further down shows that they
  // did not push the count below zero.
  CoUninitialize();
  CoUninitialize();
  // Getting 2 here means that creation left the caller exactly one reference.
  EXPECT_EQ(counter->AddRef(), 2u);
  EXPECT_EQ(counter->Release(), 1u);
  EXPECT_EQ(counter->Release(), 0u);
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  CoUninitialize();
}

TEST_F(ComTest, RefusesWhatItCannotCreate) {
  void* outerObject = nullptr;
  // Calling the factory directly needs no initialised COM, so the first case can still run
  // uninitialised.
  ASSERT_EQ(MakeCounter(IID_IUnknown, &outerObject), S_OK);
  auto* outer = static_cast<IUnknown*>(outerObject);
  struct Case {
    const char* name;
    bool initialised;
    const CLSID& classId;
    const IID& interfaceId;
    bool aggregated;
    HRESULT expected;
  };
  const Case cases[] = {
      {"not initialised", false, kCounterClass, IID_IUnknown, false, CO_E_NOTINITIALIZED},
      {"unregistered class", true, kUnknownClass, IID_IUnknown, false, REGDB_E_CLASSNOTREG},
      {"aggregation", true, kCounterClass, IID_IUnknown, true, CLASS_E_NOAGGREGATION},
      {"unknown interface", true, kCounterClass, kOtherInterface, false, E_NOINTERFACE},
  };
  for (const Case& c : cases) {
    if (c.initialised) {
      CoInitialize(nullptr);
    }
    // A non-null start value makes the null check below prove that a failed call clears the
    // pointer.
    void* object = outer;
    IUnknown* aggregate = c.aggregated ? outer : nullptr;
    EXPECT_EQ(CoCreateInstance(c.classId, aggregate, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                               c.interfaceId, &object),
              c.expected)
        << c.name;
    EXPECT_EQ(object, nullptr) << c.name;
    if (c.initialised) {
      CoUninitialize();
    }
  }
  CoInitialize(nullptr);
  // COM is initialised and the class is registered, so the missing result pointer is the only
  // reason to refuse.
  EXPECT_EQ(CoCreateInstance(kCounterClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, nullptr),
            E_POINTER);
  CoUninitialize();
  outer->Release();
}

}  // namespace
