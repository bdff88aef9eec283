#include "rules/connection_counter.h"

#include <vector>

#include <gtest/gtest.h>

namespace vornik::service {
namespace {

// Two per source, three over all.
TEST(ConnectionCounter, KeepsEachSourceAndAllOfThemUnderTheirCaps) {
    enum class Op { Open, Refused, Close };
    const struct {
        Op op;
        const char* source;
        int openAfter;
    } steps[] = {
        {Op::Open, "a", 1},  {Op::Open, "a", 2},    {Op::Refused, "a", 2},
        {Op::Open, "b", 3},  {Op::Refused, "c", 3},  // all three taken
        {Op::Close, "a", 2}, {Op::Open, "c", 3},    {Op::Close, "b", 2},
        {Op::Open, "a", 3},  {Op::Refused, "a", 3},  // a is at two again
        {Op::Close, "x", 3},                         // never opened: nothing to give back
    };
    ConnectionCounter counter(2, 3);
    int step = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(step++);
        const QString source = QString::fromLatin1(s.source);
        if (s.op == Op::Close) {
            counter.close(source);
        } else {
            EXPECT_EQ(counter.open(source), s.op == Op::Open);
        }
        EXPECT_EQ(counter.openCount(), s.openAfter);
    }
}

// A trusted proxy carries many clients: only the cap over all holds it.
TEST(ConnectionCounter, HoldsASourceSparedItsOwnCapToTheTotalOnly) {
    ConnectionCounter counter(1, 3);
    EXPECT_TRUE(counter.open("proxy", false));
    EXPECT_TRUE(counter.open("proxy", false));
    EXPECT_FALSE(counter.open("proxy"));  // capped, it would be over its one
    EXPECT_TRUE(counter.open("proxy", false));
    EXPECT_FALSE(counter.open("proxy", false));  // all three taken
    EXPECT_FALSE(counter.open("client"));
    counter.close("proxy");
    EXPECT_TRUE(counter.open("client"));
    EXPECT_EQ(counter.openCount(), 3);
}

}  // namespace
}  // namespace vornik::service
