#pragma once
// The data objects of one transfer (a read, a write, a subscription change), in order.

#include <vector>

namespace DataModel {
class DataAbs;
}

namespace lq::Core {
using DataList = std::vector<DataModel::DataAbs*>;
}
