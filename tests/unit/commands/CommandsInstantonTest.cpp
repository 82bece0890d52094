// "set instanton intersection": the stack must be one lower-case letter, and the numbers the user
// leaves out are 0.
#include "TestSupport.h"

#include "commands/CommandsGenericSearch.h"
#include "search/InstantonScan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class InstantonCommand : public testing::Test {
protected:
    void SetUp() override { resetInstantonRequirements(); }
    void TearDown() override { resetInstantonRequirements(); }
    // The handler's result and what it printed, for the stack text and the numbers given.
    int call(std::string stack, std::vector<int> numbers, std::string* printed) {
        std::vector<void*> params{stack.data()};
        for (int& v : numbers)
            params.push_back(&v);
        testsupport::Captured cap;
        const int result = COM_set_instanton(params.data(), static_cast<int>(params.size()));
        *printed = cap.out() + cap.err();
        return result;
    }
};

TEST_F(InstantonCommand, AStackThatIsNoLowerCaseLetterIsRefused) {
    for (const char* stack : {"A", "Z", "ab", "1", "{", "`", ""}) {
        std::string printed;
        EXPECT_EQ(call(stack, {1, 1}, &printed), 1) << stack;
        EXPECT_TRUE(testsupport::contains(printed, "Stack must be a lowercase character"))
            << stack << ": " << printed;
    }
    // Nothing was set: not even under the letter the upper case one stands for.
    for (char s : {'a', 'z'}) {
        int pair[2] = {7, 7};
        EXPECT_EQ(getInstanton(s, pair), 0);
        EXPECT_EQ(pair[0], 0);
        EXPECT_EQ(pair[1], 0);
    }
}

TEST_F(InstantonCommand, MissingNumbersAreZeroAndMinusOneClears) {
    struct Case {
        const char* stack;
        std::vector<int> numbers;
        int required;
        int I1, I2;
    };
    const Case cases[] = {{"a", {1}, 1, 1, 0},      {"b", {}, 1, 0, 0},
                          {"z", {3, 5}, 1, 3, 5},   {"c", {-1, -1}, 0, -1, -1},
                          {"d", {-1, 4}, 0, -1, 4}, {"e", {0, -1}, 1, 0, -1}};
    for (const Case& c : cases) {
        std::string printed;
        EXPECT_EQ(call(c.stack, c.numbers, &printed), -1 - static_cast<int>(c.numbers.size()))
            << c.stack;
        int pair[2] = {};
        EXPECT_EQ(getInstanton(c.stack[0], pair), c.required) << c.stack;
        EXPECT_EQ(pair[0], c.I1) << c.stack;
        EXPECT_EQ(pair[1], c.I2) << c.stack;
    }
    // A later setting of the same stack replaces the earlier one.
    std::string printed;
    call("a", {-1, -1}, &printed);
    int pair[2] = {};
    EXPECT_EQ(getInstanton('a', pair), 0);
    EXPECT_EQ(pair[0], -1);
}

} // namespace
