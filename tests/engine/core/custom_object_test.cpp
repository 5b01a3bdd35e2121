// Custom objects through the headless back end: type registration, creation
// and its failures, the per-type lists and every deletion path.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "tests/engine/core/HeadlessEngine.h"
#include "tests/support/case_names.h"

namespace {

using namespace headless;

// The failure texts in this file print these codes as numbers: T is 4294967295 and N is
// 4294967294. Neither names an owner.
constexpr std::uint32_t T = KGBindNoneOnTop;
constexpr std::uint32_t N = KGBindNoneNotOnTop;

// Building a std::string from a null pointer is undefined, so a missing message turns into a
// visible marker.
std::string MessageOf(const KGError& error) {
  return error.GetErrorMessage() != nullptr ? error.GetErrorMessage() : "<null>";
}

// Each test gets a fresh started engine with type 2 registered and its id counter at 7. The
// registered object is local to SetUp and gone before the test body runs, so later creations
// depend on the engine's clone.
class CustomObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(engine.Start().IsError());
    RecordingType type(2, 7);
    ASSERT_TRUE(engine.RegisterCustomObjectType(&type));
  }

  // Binds to the engine itself, not on top, with z order 3. ASSERT macros cannot be used in a
  // function that returns a value, so a failed creation is reported and the null pointer still
  // reaches the caller.
  RecordingObject* Make(int typeId = 2) {
    KGCustomObjectInitData data(N, T, T, 3, false, true);
    KGCustomObject* object = nullptr;
    EXPECT_FALSE(engine.CreateCustomObject(&object, typeId, &data).IsError());
    return static_cast<RecordingObject*>(object);
  }

  HeadlessEngine engine;
};

TEST_F(CustomObjectTest, RegistrationKeepsACloneAndRefusesRepeatsAndUnclonableTypes) {
  {
    RecordingType repeat(2);
    EXPECT_FALSE(engine.RegisterCustomObjectType(&repeat));
  }
  UnclonableType unclonable(3);
  EXPECT_FALSE(engine.RegisterCustomObjectType(&unclonable));
  // Asking for type 3 shows that the refused registration left nothing behind; the last line shows
  // that type 2 survived the refused repeat.
  KGCustomObjectInitData data(N, T, T, 0, false, true);
  KGCustomObject* object = nullptr;
  EXPECT_EQ(MessageOf(engine.CreateCustomObject(&object, 3, &data)),
            "Custom Object Type Not Registered\nObject Type ID: 3");
  EXPECT_NE(Make(), nullptr);
}

TEST_F(CustomObjectTest, InstanceIdsCountFromTheClonesCounter) {
  EXPECT_EQ(Make()->GetInstanceID(), 7);
  EXPECT_EQ(Make()->GetInstanceID(), 8);
  RecordingObject* third = Make();
  EXPECT_EQ(third->GetInstanceID(), 9);
  EXPECT_EQ(third->GetObjectType(), 2);
  EXPECT_EQ(third->GetZOrder(), 3);
  EXPECT_FALSE(third->GetDrawOnTop());
  EXPECT_EQ(engine.GetCustomObject(2, 8)->GetInstanceID(), 8);
}

struct CreateFailureCase {
  const char* name;
  bool nullOut;
  int typeId;
  bool nullData;
  std::uint32_t levelId;
  const char* initError;
  const char* message;
};

void PrintTo(const CreateFailureCase& c, std::ostream* os) { *os << c.name; }

class CreateFailureTest : public CustomObjectTest, public ::testing::WithParamInterface<CreateFailureCase> {};

// Type 4 is registered for every case, so a case fails for its own reason and not for lack of a
// type; "Unregistered" asks for type 5 instead.
TEST_P(CreateFailureTest, FailsWithItsMessageAndLeavesOutAlone) {
  const CreateFailureCase& c = GetParam();
  RecordingType failing(4);
  failing.initError = c.initError;
  ASSERT_TRUE(engine.RegisterCustomObjectType(&failing));
  KGCustomObjectInitData data(N, c.levelId, T, 0, false, true);
  // The address of data serves as a non-null marker and is not dereferenced. Starting from null
  // would hide a failure path that writes null to the out pointer.
  auto* marker = reinterpret_cast<KGCustomObject*>(&data);
  KGCustomObject* object = marker;
  RecordingObject::destroyed = 0;
  const KGError error =
      engine.CreateCustomObject(c.nullOut ? nullptr : &object, c.typeId, c.nullData ? nullptr : &data);
  EXPECT_EQ(MessageOf(error), c.message);
  EXPECT_EQ(object, marker);
  EXPECT_EQ(engine.GetCustomObjectList(c.typeId), nullptr);
  // One destruction means the object was made and then deleted again. That includes
  // "NullInitData": the data is checked after the object exists. A null out pointer or an unknown
  // type stops earlier, with nothing to delete.
  EXPECT_EQ(RecordingObject::destroyed, c.typeId == 4 && !c.nullOut ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CreateFailureTest,
    ::testing::Values(
        CreateFailureCase{"NullOut", true, 4, false, T, "", "Null Custom Object Pointer Passed"},
        CreateFailureCase{"Unregistered", false, 5, false, T, "", "Custom Object Type Not Registered\nObject Type ID: 5"},
        CreateFailureCase{"NullInitData", false, 4, true, T, "",
                          "Null Initialization Data Passed To Custom Object Creation Function"},
        CreateFailureCase{"NoSuchLevel", false, 4, false, 9, "",
                          "Failed to Bind Object to Level or Viewport.\nViewport: 4294967294  Level: 9  Layer: 4294967295"},
        CreateFailureCase{"ProgramsOwnInit", false, 4, false, T, "Effect Texture Missing", "Effect Texture Missing"}),
    test_support::ByPrintedCase());

// The type overrides Clone, so registration succeeds, but not the creation of objects, so the base
// class answers that call and no instance results.
TEST_F(CustomObjectTest, ATypeThatCreatesNothingFails) {
  struct BarrenType : KGCustomObjectType {
    BarrenType() : KGCustomObjectType(6, 0) {}
    KGCustomObjectType* Clone() override { return new BarrenType(*this); }
  } barren;
  ASSERT_TRUE(engine.RegisterCustomObjectType(&barren));
  KGCustomObjectInitData data(N, T, T, 0, false, true);
  KGCustomObject* object = nullptr;
  EXPECT_EQ(MessageOf(engine.CreateCustomObject(&object, 6, &data)), "Failed To Create New Custom Object Instance");
}

TEST_F(CustomObjectTest, TheListExistsFromTheFirstObjectAndStaysWhenEmptied) {
  EXPECT_EQ(engine.GetCustomObjectList(2), nullptr);
  RecordingObject* object = Make();
  ASSERT_NE(engine.GetCustomObjectList(2), nullptr);
  EXPECT_EQ(engine.GetCustomObjectList(2)->GetFirst(), object);
  EXPECT_TRUE(engine.DeleteCustomObject(object));
  // The emptied list stays in place with a count of 0, so a null list means that the type has had
  // no object since the engine started, not that it has none now.
  ASSERT_NE(engine.GetCustomObjectList(2), nullptr);
  EXPECT_EQ(engine.GetCustomObjectList(2)->count, 0);
}

TEST_F(CustomObjectTest, DeletionPaths) {
  RecordingObject* first = Make();
  RecordingObject* second = Make();
  Make();
  KGCustomObject* held = second;
  // The casts choose between the overloads taking an object and the address of a pointer; a bare
  // nullptr would fit both.
  EXPECT_FALSE(engine.DeleteCustomObject(static_cast<KGCustomObject*>(nullptr)));
  EXPECT_FALSE(engine.DeleteCustomObject(static_cast<KGCustomObject**>(nullptr)));
  EXPECT_TRUE(engine.DeleteCustomObject(&held));
  EXPECT_EQ(held, nullptr);
  // The call above has set held to null. The address of a null pointer counts as success, while a
  // null address fails.
  EXPECT_TRUE(engine.DeleteCustomObject(&held));
  EXPECT_EQ(engine.GetCustomObject(2, 8), nullptr);
  EXPECT_TRUE(engine.DeleteCustomObject(2, first->GetInstanceID()));
  EXPECT_FALSE(engine.DeleteCustomObject(2, 7));
  EXPECT_EQ(engine.GetCustomObjectList(2)->count, 1);
  // An instance id of -1 deletes all objects of the type, here the one left with id 9. For type 3,
  // which has no objects, it answers false.
  EXPECT_TRUE(engine.DeleteCustomObject(2, -1));
  EXPECT_EQ(engine.GetCustomObjectList(2)->count, 0);
  EXPECT_FALSE(engine.DeleteCustomObject(3, -1));
}

TEST_F(CustomObjectTest, KillDeletesObjectsButKeepsTheTypes) {
  Make();
  RecordingObject::destroyed = 0;
  ASSERT_FALSE(engine.Kill().IsError());
  EXPECT_EQ(RecordingObject::destroyed, 1);
  EXPECT_EQ(engine.GetCustomObjectList(2), nullptr);
  ASSERT_FALSE(engine.Start().IsError());
  // The type is not registered again, and its counter runs on: 7 went to the object that Kill
  // deleted, so the next is 8.
  EXPECT_EQ(Make()->GetInstanceID(), 8);
}

// Uses its own engine in an inner scope because the fixture's would outlive the checks. The local
// type is destroyed before the engine, so teardown cannot lean on it.
TEST(CustomObjectTeardownTest, TheEngineDeletesItsObjectsWithItself) {
  RecordingObject::destroyed = 0;
  {
    HeadlessEngine engine;
    ASSERT_FALSE(engine.Start().IsError());
    RecordingType type(2);
    ASSERT_TRUE(engine.RegisterCustomObjectType(&type));
    KGCustomObjectInitData data(T, T, T, 0, true, true);
    KGCustomObject* object = nullptr;
    ASSERT_FALSE(engine.CreateCustomObject(&object, 2, &data).IsError());
  }
  EXPECT_EQ(RecordingObject::destroyed, 1);
}

}  // namespace
