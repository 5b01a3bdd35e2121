// Delegates: a one-pointer value holding a cloned call target (a free
// function, or an object with one of its member functions).
//
// The implementation objects cross the boundary between the engine and the
// game: both sides reach them only through their two-slot table (Clone,
// Invoke) and free them with plain operator delete, never running a
// destructor. That is why none of the implementation classes has one.
#pragma once

#include <new>

struct KNullArg {};

template <class A, class Rest>
struct KArgList {};

namespace kfunc_detail {

// Flattens a KArgList chain into the function type R(A1, A2, ...).
template <class R, class Args, class... Done>
struct Signature;

template <class R, class... Done>
struct Signature<R, KNullArg, Done...> {
  using Type = R(Done...);
};

template <class R, class A, class Rest, class... Done>
struct Signature<R, KArgList<A, Rest>, Done...> : Signature<R, Rest, Done..., A> {};

template <class R, class Args>
using SignatureOf = typename Signature<R, Args>::Type;

// Frees an implementation the way the shared heap expects it: storage only.
template <class T>
void FreeImplementation(T* impl) {
  ::operator delete(static_cast<void*>(impl));
}

}  // namespace kfunc_detail

template <class R>
class KFuncIntBase {};

template <class R, class Args, class Sig = kfunc_detail::SignatureOf<R, Args>>
class KFuncInt;

template <class R, class Args, class... A>
class KFuncInt<R, Args, R(A...)> : public KFuncIntBase<R> {
 public:
  virtual KFuncInt* Clone() = 0;
  virtual R Invoke(A... args) = 0;
};

template <class F, class FnPtr, class Sig = typename F::Signature>
class KFuncStatic;

template <class F, class FnPtr, class R, class... A>
class KFuncStatic<F, FnPtr, R(A...)> : public F::Implementation {
 public:
  explicit KFuncStatic(FnPtr function) : function_(function) {}

  typename F::Implementation* Clone() override { return new KFuncStatic(function_); }
  R Invoke(A... args) override { return function_(args...); }

 private:
  FnPtr function_;
};

template <class F, class ObjPtr, class MemberPtr, class Sig = typename F::Signature>
class KFuncMember;

template <class F, class ObjPtr, class MemberPtr, class R, class... A>
class KFuncMember<F, ObjPtr, MemberPtr, R(A...)> : public F::Implementation {
 public:
  KFuncMember(ObjPtr object, MemberPtr member) : object_(object), member_(member) {}

  typename F::Implementation* Clone() override { return new KFuncMember(object_, member_); }
  R Invoke(A... args) override { return (object_->*member_)(args...); }

 private:
  ObjPtr object_;
  MemberPtr member_;
};

template <class R, class Args, class Sig = kfunc_detail::SignatureOf<R, Args>>
class KFunc;

template <class R, class Args, class... A>
class KFunc<R, Args, R(A...)> {
 public:
  using Signature = R(A...);
  using Implementation = KFuncInt<R, Args>;
  using FreeFunction = R (*)(A...);

  KFunc() = default;

  // A null function makes an empty delegate rather than one that crashes.
  KFunc(FreeFunction function)
      : impl_(function ? new KFuncStatic<KFunc, FreeFunction>(function) : nullptr) {}

  template <class Object, class Member>
  KFunc(Object* object, Member member)
      : impl_(new KFuncMember<KFunc, Object*, Member>(object, member)) {}

  KFunc(const KFunc& other) : impl_(other.impl_ ? other.impl_->Clone() : nullptr) {}

  // Clone first, then free: assigning a delegate to itself stays callable.
  KFunc& operator=(const KFunc& other) {
    Implementation* clone = other.impl_ ? other.impl_->Clone() : nullptr;
    Free();
    impl_ = clone;
    return *this;
  }

  ~KFunc() { Free(); }

  bool IsNull() const { return impl_ == nullptr; }

  // An empty delegate is no hook: it answers its result type's default.
  R operator()(A... args) const {
    if (impl_ == nullptr) return R();
    return impl_->Invoke(args...);
  }

 private:
  void Free() {
    if (impl_ != nullptr) kfunc_detail::FreeImplementation(impl_);
    impl_ = nullptr;
  }

  Implementation* impl_ = nullptr;
};
