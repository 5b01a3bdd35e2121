// Engine errors: types, printf construction, ownership and chaining.
#include "engine/core/KGError.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/case_names.h"

namespace {

// Checks how KGError classifies its types, stores its message and joins two errors with +. Single
// tests cover construction and ownership, while two parameterized suites run tables of named cases
// through one body each. MessageOf lets the tests compare messages as strings: it turns a null
// message into "<null>", which keeps "no message" distinct from an empty one.
std::string MessageOf(const KGError& error) {
  return error.GetErrorMessage() != nullptr ? error.GetErrorMessage() : "<null>";
}

struct TypeCase {
  const char* name;
  KGErrorTypeEnum type;
  bool isError;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// TypeCase.
void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name; }

class KGErrorTypeTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(KGErrorTypeTest, OnlyNoneAndNotFailureAreNoErrors) {
  const KGError error(GetParam().type);
  EXPECT_EQ(error.IsError(), GetParam().isError);
  // operator! is true for a failure, the reverse of what a pointer-like success test would
  // suggest.
  EXPECT_EQ(!error, GetParam().isError);
  EXPECT_EQ(error.GetErrorMessage(), nullptr);
  EXPECT_STREQ(error.ErrorTypeText(), "Error");
}

INSTANTIATE_TEST_SUITE_P(AllTypes, KGErrorTypeTest,
                         ::testing::Values(TypeCase{"None", KGErrorNone, false}, TypeCase{"Failed", KGErrorFailed, true},
                                           TypeCase{"Creation", KGErrorCreation, true},
                                           TypeCase{"SystemQuery", KGErrorSystemQuery, true},
                                           TypeCase{"Engine", KGErrorEngine, true},
                                           TypeCase{"FileOpen", KGErrorFileOpen, true},
                                           TypeCase{"Formatted", KGErrorFormatted, true},
                                           TypeCase{"NotFailure", KGErrorNotFailure, false}),
                         test_support::ByPrintedCase());

TEST(KGErrorTest, PrintfConstructionFormatsWithType9) {
  const KGError error("Viewport ID Already in Use\nID: %i", 7);
  EXPECT_EQ(error.GetErrorType(), KGErrorFormatted);
  EXPECT_EQ(MessageOf(error), "Viewport ID Already in Use\nID: 7");
}

TEST(KGErrorTest, EmptyOrNullFormatIsAnErrorWithoutMessage) {
  // The variable gives the null a const char* type, so the call picks the format constructor.
  const char* noFormat = nullptr;
  for (const KGError& error : {KGError("%s", ""), KGError(noFormat)}) {
    EXPECT_EQ(error.GetErrorType(), KGErrorFormatted);
    EXPECT_TRUE(error.IsError());
    EXPECT_EQ(error.GetErrorMessage(), nullptr);
  }
}

TEST(KGErrorTest, TextConstructionKeepsItsOwnCopy) {
  char text[] = "Tileset File";
  const KGError error(KGErrorFileOpen, text);
  // If the error had kept the pointer instead of a copy, its message would now read "Xileset
  // File".
  text[0] = 'X';
  EXPECT_NE(error.GetErrorMessage(), text);
  EXPECT_EQ(MessageOf(error), "Tileset File");
  EXPECT_EQ(error.GetErrorType(), KGErrorFileOpen);
}

TEST(KGErrorTest, SelfAssignmentAndSetWithOwnMessageKeepTheMessage) {
  KGError error("Kept");
  const KGError& alias = error;
  error = alias;
  EXPECT_EQ(MessageOf(error), "Kept");
  // The argument points into the error's own text, so Set must copy it before releasing the old
  // buffer.
  error.Set(KGErrorEngine, error.GetErrorMessage());
  EXPECT_EQ(MessageOf(error), "Kept");
  EXPECT_EQ(error.GetErrorType(), KGErrorEngine);
}

TEST(KGErrorTest, CopiesAreIndependent) {
  // Allocated on the heap so that it can be destroyed before the copies are read; a shared buffer
  // would be gone by then.
  auto* first = new KGError("Shared Text");
  const KGError copy(*first);
  KGError assigned;
  assigned = *first;
  delete first;
  EXPECT_EQ(MessageOf(copy), "Shared Text");
  EXPECT_EQ(MessageOf(assigned), "Shared Text");
}

struct ChainCase {
  const char* name;
  const char* left;
  const char* right;
  KGErrorTypeEnum rightType;
  const char* expected;
};

void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

class KGErrorChainTest : public ::testing::TestWithParam<ChainCase> {};

TEST_P(KGErrorChainTest, JoinsTextsAndTakesTheRightType) {
  const ChainCase& c = GetParam();
  const KGError left(KGErrorFormatted, c.left);
  const KGError right(c.rightType, c.right);
  const KGError chained = left + right;
  EXPECT_EQ(MessageOf(chained), c.expected);
  EXPECT_EQ(chained.GetErrorType(), c.rightType);
  // The left operand must come out of + unchanged.
  EXPECT_EQ(MessageOf(left), c.left != nullptr ? c.left : "<null>");
}

// One line break joins the texts, and each further line of the right text gains a tab: "P" and
// "Q\nR\nS" give "P\nQ\n\tR\n\tS". An empty or null left text adds no leading break.
INSTANTIATE_TEST_SUITE_P(
    Cases, KGErrorChainTest,
    ::testing::Values(ChainCase{"OneLineEach", "P", "Q", KGErrorEngine, "P\nQ"},
                      ChainCase{"ThreeLineCause", "P", "Q\nR\nS", KGErrorFileOpen, "P\nQ\n\tR\n\tS"},
                      ChainCase{"EmptyLeft", "", "Q", KGErrorFormatted, "Q"},
                      ChainCase{"NullLeft", nullptr, "Q\nR", KGErrorCreation, "Q\n\tR"},
                      // Two texts-less operands: the failure survives.
                      ChainCase{"NoTexts", nullptr, nullptr, KGErrorFailed, "<null>"},
                      ChainCase{"NoTextsSuccess", nullptr, nullptr, KGErrorNone, "<null>"}),
    test_support::ByPrintedCase());

TEST(KGErrorTest, ChainsBuildLeftToRight) {
  // Grouping matters: P and Q join first, so only S, a later line of a right operand, is indented.
  // Grouped from the right, R would gain a tab as well.
  const KGError chained = KGError("P") + KGError("Q") + KGError(KGErrorEngine, "R\nS");
  EXPECT_EQ(MessageOf(chained), "P\nQ\nR\n\tS");
  EXPECT_EQ(chained.GetErrorType(), KGErrorEngine);
}

}  // namespace
