// The image reader tests run in the shared temporary-folder fixture.
#pragma once

#include "tests/support/temp_folder.h"

namespace test_images {

using test_support::File;
using test_support::TempFolderTest;
using test_support::WriteBytes;

}  // namespace test_images
