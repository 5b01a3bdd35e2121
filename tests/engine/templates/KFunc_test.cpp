// Tests of the delegates: empty answers, calls through free and member
// functions, and the ownership of implementations across copies.
#include "engine/templates/KFunc.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks KFunc delegates in three states: empty, bound to a free function and bound to an object
// with a member function. The empty ones must answer a default value instead of calling anything.
// The copy and assignment tests then replace or destroy one delegate and call the other, which
// shows whether each copy stays usable by itself. Target supplies the member functions and records
// what it was called with.
enum TestDrawType { TestDrawNone, TestDrawDone, TestDrawSkipped };

template <class R>
class EmptyDelegateTest : public ::testing::Test {};

using ResultTypes = ::testing::Types<bool, int, void*, TestDrawType>;
TYPED_TEST_SUITE(EmptyDelegateTest, ResultTypes);

// Runs once per type in ResultTypes. TypeParam() is the zero value: false, 0, a null pointer or
// TestDrawNone.
TYPED_TEST(EmptyDelegateTest, AnswersTheDefaultOfItsResultType) {
  const KFunc<TypeParam, KNullArg> none;
  const KFunc<TypeParam, KArgList<int, KArgList<void*, KNullArg>>> two;
  EXPECT_TRUE(none.IsNull());
  EXPECT_EQ(none(), TypeParam());
  EXPECT_EQ(two(5, nullptr), TypeParam());
}

TEST(EmptyDelegate, WithoutResultCallsNothing) {
  const KFunc<void, KArgList<int*, KNullArg>> f;
  int target = 0;
  f(&target);
  EXPECT_TRUE(f.IsNull());
  EXPECT_EQ(target, 0);
}

TEST(EmptyDelegate, BuiltFromANullFunctionIsEmpty) {
  // The cast gives the null pointer the type of a function without arguments.
  const KFunc<int, KNullArg> f(static_cast<int (*)()>(nullptr));
  EXPECT_TRUE(f.IsNull());
  EXPECT_EQ(f(), 0);
}

TEST(Delegate, IsOnePointerWide) { EXPECT_EQ(sizeof(KFunc<int, KNullArg>), sizeof(void*)); }

int Sum(int a, int b) { return a + b; }

void** PassThrough(void** cell) { return cell; }

TEST(StaticDelegate, CallsTheFunctionWithTheArgumentsAndReturnsItsResult) {
  const KFunc<int, KArgList<int, KArgList<int, KNullArg>>> f(&Sum);
  EXPECT_FALSE(f.IsNull());
  EXPECT_EQ(f(2, 40), 42);

  // A pointer to a local cell must come back with the same address, so a result of pointer type is
  // covered too.
  void* cell = nullptr;
  const KFunc<void**, KArgList<void**, KNullArg>> g(&PassThrough);
  EXPECT_EQ(g(&cell), &cell);
}

// Keeps the pointers passed to Draw so that a test can compare addresses, and the bias tells one
// object's answers from another's.
class Target {
 public:
  explicit Target(int bias) : bias_(bias) {}

  TestDrawType Draw(void* engine, int* info) {
    lastEngine = engine;
    lastInfo = info;
    return *info + bias_ > 0 ? TestDrawDone : TestDrawSkipped;
  }

  int Biased(int value) const { return value + bias_; }

  void* lastEngine = nullptr;
  int* lastInfo = nullptr;

 private:
  int bias_;
};

using DrawFunc = KFunc<TestDrawType, KArgList<void*, KArgList<int*, KNullArg>>>;
using BiasFunc = KFunc<int, KArgList<int, KNullArg>>;

TEST(MemberDelegate, CallsTheMemberOnItsObjectWithTheArgumentsUnchanged) {
  Target bound(0);
  // Never bound to the delegate: its untouched lastInfo shows that the call went to the bound
  // object only.
  Target other(0);
  DrawFunc f(&bound, &Target::Draw);
  int engine = 0;
  int info = 1;

  EXPECT_EQ(f(&engine, &info), TestDrawDone);
  EXPECT_EQ(bound.lastEngine, &engine);
  EXPECT_EQ(bound.lastInfo, &info);
  EXPECT_EQ(other.lastInfo, nullptr);

  // The delegate passes the pointer on, so Draw sees the new value: -1 + 0 is not above 0.
  info = -1;
  EXPECT_EQ(f(&engine, &info), TestDrawSkipped);
}

TEST(MemberDelegate, AcceptsConstMemberFunctionsOnConstAndMutableObjects) {
  Target mutableTarget(10);
  const Target constTarget(100);
  const BiasFunc onMutable(&mutableTarget, &Target::Biased);
  const BiasFunc onConst(&constTarget, &Target::Biased);
  EXPECT_EQ(onMutable(1), 11);
  EXPECT_EQ(onConst(1), 101);
}

TEST(DelegateCopy, OfAnEmptyDelegateIsEmpty) {
  const BiasFunc empty;
  const BiasFunc copy(empty);
  EXPECT_TRUE(copy.IsNull());
  EXPECT_EQ(copy(3), 0);
}

TEST(DelegateCopy, OutlivesTheOriginal) {
  Target target(10);
  auto original = std::make_unique<BiasFunc>(&target, &Target::Biased);
  const BiasFunc copied(*original);
  BiasFunc assigned;
  assigned = *original;
  // Destroys the original before the copies are called, so a copy that relied on the original's
  // implementation would now use freed memory. The target itself lives until the test ends.
  original.reset();
  EXPECT_EQ(copied(1), 11);
  EXPECT_EQ(assigned(2), 12);
}

TEST(DelegateCopy, IsNotChangedByReassigningTheOriginal) {
  Target first(10);
  Target second(20);
  BiasFunc original(&first, &Target::Biased);
  const BiasFunc copy(original);
  // Replaces what the original calls; the copy must still reach first, giving 10 + 1 rather than
  // 20 + 1.
  original = BiasFunc(&second, &Target::Biased);
  EXPECT_EQ(original(1), 21);
  EXPECT_EQ(copy(1), 11);
}

// An assignment that freed the old implementation before copying the source would destroy its own
// source here. The reference keeps the statement from reading f = f, which compilers can warn
// about.
TEST(DelegateAssignment, ToItselfStaysCallable) {
  Target target(10);
  BiasFunc f(&target, &Target::Biased);
  const BiasFunc& same = f;
  f = same;
  EXPECT_FALSE(f.IsNull());
  EXPECT_EQ(f(1), 11);
}

// The sanitizer build's leak check catches an implementation left behind.
TEST(DelegateAssignment, OfAnEmptyDelegateFreesTheOldImplementation) {
  Target target(10);
  BiasFunc f(&target, &Target::Biased);
  // Assigning an empty delegate must drop the bound implementation, so the call answers 0 and not
  // 11.
  f = BiasFunc();
  EXPECT_TRUE(f.IsNull());
  EXPECT_EQ(f(1), 0);
}

}  // namespace
