// Everything of the Windows user interface, GDI, COM and the multimedia timer
// that the programs call, in one include.
#pragma once

#include "platform/com.h"
#include "platform/message_box.h"
#include "platform/program_entry.h"
#include "platform/resources.h"
#include "platform/timer_period.h"
#include "platform/win_display.h"
#include "platform/win_gdi.h"
#include "platform/win_messages.h"
#include "platform/win_region.h"
#include "platform/win_types.h"
#include "platform/win_window.h"
