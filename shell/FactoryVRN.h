#pragma once
// The concrete module factory lives in factory/ (library hmi_factory), above the layers whose
// modules it makes; this header only forwards there for code that still includes it here.
// Whoever includes it must link hmi_factory.

#include "factory/FactoryVRN.h"
