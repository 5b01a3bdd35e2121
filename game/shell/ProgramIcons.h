// The program's icons: the winged hound on the night sky of the title
// picture, painted in code at any size.
#pragma once

#include "platform/resources.h"

platform::IconPicture PaintHoundIcon(int size);
