#pragma once

#include <string>

#include <gtest/gtest.h>

namespace vornik {

// Names a parameterised case after its `name` field.
template <typename Case>
std::string paramName(const testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

}  // namespace vornik
