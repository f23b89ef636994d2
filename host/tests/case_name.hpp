#pragma once

#include <gtest/gtest.h>

#include <string>

namespace dayloom::host {

/// Names each case of a parameterised suite by its `name` member, so that the listing (and
/// `ctest -R`) shows what a case is about instead of a dump of its bytes.
struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

}  // namespace dayloom::host
