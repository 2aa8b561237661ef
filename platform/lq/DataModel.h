#pragma once
// The data-model part of the communication library in one include.

#include "platform/lq/DataModelData.h"
#include "platform/lq/DataModelDuration.h"
#include "platform/lq/DataModelObserver.h"
#include "platform/lq/DataModelSize.h"
#include "platform/lq/DataModelString.h"
#include "platform/lq/DataModelVisitor.h"
