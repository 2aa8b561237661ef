#pragma once
// The project's display format table: the scaling and unit entries (DisplayFormat) and the
// groups that choose among them (FormatGroup), indexed by display format index.

#include "tags/DisplayFormat.h"

using FormatTable = DisplayFormatTable;
using FormatGroup = IndexCycler;
