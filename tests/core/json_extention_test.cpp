// Forgiving JSON access: values, defaults and the exact warning texts.
#include "core/json_extention.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "core/json_util.h"
#include "core/map.h"
#include "engine/log.h"
#include "support/test_env.h"

namespace qm {
namespace {

JsonNode J(const char* text) {
  return JsonNode::parse(text);
}

// One lookup, what it gives and the one warning it writes ("" = none).
struct GetCase {
  const char* name;
  const char* json;
  std::function<std::string(const JsonNode*)> call;
  std::string expected;
  std::string warning;
};

TEST(JsonExtention, GettersGiveValuesDefaultsAndFixedWarnings) {
  const std::vector<GetCase> cases = {
      {"int present", R"({"adGold":50})",
       [](auto n) { return std::to_string(JsonExtention::GetInt(n, "adGold", true, 7)); }, "50", ""},
      {"int missing required", R"({"adGold":50})",
       [](auto n) { return std::to_string(JsonExtention::GetInt(n, "gold", true, 7)); }, "7",
       "The jsondata dont have key:gold"},
      {"int missing optional", R"({"adGold":50})",
       [](auto n) { return std::to_string(JsonExtention::GetInt(n, "gold", false, 7)); }, "7", ""},
      {"int from string", R"({"adGold":"50"})",
       [](auto n) { return std::to_string(JsonExtention::GetInt(n, "adGold", true, 7)); }, "7",
       "The jsondata is not int:adGold"},
      {"int from double", R"({"a":5.0})",
       [](auto n) { return std::to_string(JsonExtention::GetInt(n, "a", true, 7)); }, "7",
       "The jsondata is not int:a"},
      {"int beyond 32 bits", R"({"a":4294967296})",
       [](auto n) { return std::to_string(JsonExtention::GetInt(n, "a", true, 7)); }, "7",
       "The jsondata is not int:a"},
      {"int of the node itself", R"(12)",
       [](auto n) { return std::to_string(JsonExtention::GetInt(n, "", true, 7)); }, "12", ""},
      {"string present", R"({"path":"a/b"})",
       [](auto n) { return JsonExtention::GetString(n, "path", true, "d"); }, "a/b", ""},
      {"string from int warns even optional", R"({"path":5})",
       [](auto n) { return JsonExtention::GetString(n, "path", false, "d"); }, "5",
       "The jsondata is not string:path"},
      {"string from bool", R"({"b":true})",
       [](auto n) { return JsonExtention::GetString(n, "b", false, "d"); }, "True",
       "The jsondata is not string:b"},
      {"string from double", R"({"b":1.5})",
       [](auto n) { return JsonExtention::GetString(n, "b", false, "d"); }, "1.5",
       "The jsondata is not string:b"},
      {"string missing", R"({})", [](auto n) { return JsonExtention::GetString(n, "p", true, "d"); }, "d",
       "The jsondata dont have key:p"},
      {"bool present", R"({"b":false})",
       [](auto n) { return std::to_string(JsonExtention::GetBool(n, "b", true, true)); }, "0", ""},
      {"bool from int", R"({"b":1})",
       [](auto n) { return std::to_string(JsonExtention::GetBool(n, "b", true, false)); }, "0",
       "The jsondata is not bool:b"},
      {"long 64 bit", R"({"l":4294967296})",
       [](auto n) { return std::to_string(JsonExtention::GetLong(n, "l", true)); }, "4294967296", ""},
      {"long from 32 bit", R"({"l":3})",
       [](auto n) { return std::to_string(JsonExtention::GetLong(n, "l", true)); }, "3", ""},
      {"long from string", R"({"l":"3"})",
       [](auto n) { return std::to_string(JsonExtention::GetLong(n, "l", true)); }, "0",
       "The jsondata is not long:l"},
      {"float from double", R"({"f":0.5})",
       [](auto n) { return std::to_string(JsonExtention::GetFloat(n, "f")); }, "0.500000", ""},
      {"float from int", R"({"f":2})", [](auto n) { return std::to_string(JsonExtention::GetFloat(n, "f")); },
       "2.000000", ""},
      {"float missing always warns", R"({})",
       [](auto n) { return std::to_string(JsonExtention::GetFloat(n, "f")); }, "0.000000",
       "The jsondata dont have key:f"},
      {"float from string", R"({"f":"x"})",
       [](auto n) { return std::to_string(JsonExtention::GetFloat(n, "f")); }, "0.000000",
       "The jsondata is not double:f"},
      {"node of an array has no keys", R"([1])",
       [](auto n) { return std::to_string(JsonExtention::GetNode(n, "a", true) == nullptr); }, "1",
       "The jsondata dont have key:a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    eng::LogCapture log;
    JsonNode node = J(c.json);
    EXPECT_EQ(c.call(&node), c.expected);
    if (c.warning.empty()) {
      EXPECT_TRUE(log.Entries().empty());
    } else {
      ASSERT_EQ(log.Entries().size(), 1u);
      EXPECT_EQ(log.Entries()[0].level, eng::LogLevel::Warning);
      EXPECT_EQ(log.Entries()[0].text, c.warning);
    }
  }
}

TEST(JsonExtention, NoNodeGivesDefaultsAndLogsOnlyWhenRequired) {
  eng::LogCapture log;
  EXPECT_EQ(JsonExtention::GetInt(nullptr, "a", false, 3), 3);
  EXPECT_EQ(JsonExtention::GetString(nullptr, "a", false, "x"), "x");
  EXPECT_EQ(JsonExtention::GetNode(static_cast<const JsonNode*>(nullptr), "a", false), nullptr);
  EXPECT_TRUE(log.Entries().empty());
  EXPECT_EQ(JsonExtention::GetInt(nullptr, "a", true, 3), 3);
  EXPECT_EQ(log.Count("The jsondata is null"), 1);
  // ContainsKey logs for no node whatever happens.
  EXPECT_FALSE(JsonExtention::ContainsKey(nullptr, "a"));
  EXPECT_EQ(log.Count("The jsondata is null"), 2);
}

TEST(JsonExtention, ContainsKeyOnlyForObjects) {
  eng::LogCapture log;
  JsonNode arr = J(R"(["a"])");
  JsonNode obj = J(R"({"a":null})");
  EXPECT_FALSE(JsonExtention::ContainsKey(&arr, "a"));
  EXPECT_TRUE(JsonExtention::ContainsKey(&obj, "a"));
  EXPECT_FALSE(JsonExtention::ContainsKey(&obj, "b"));
  EXPECT_TRUE(log.Entries().empty());
}

TEST(JsonExtention, SetValueStoresEachKindAndConvertsNumbers) {
  eng::LogCapture log;
  JsonNode n = JsonNode::object();
  EXPECT_EQ(JsonExtention::SetValue(&n, "s", "text"), 0);
  EXPECT_EQ(JsonExtention::SetValue(&n, "b", true), 0);
  EXPECT_EQ(JsonExtention::SetValue(&n, "i", int32_t{5}), 0);
  EXPECT_EQ(JsonExtention::SetValue(&n, "l", int64_t{1} << 40), 0);
  EXPECT_EQ(JsonExtention::SetValue(&n, "n", J(R"([1,2])")), 0);
  EXPECT_EQ(JsonExtention::SetValue(&n, "ti", 2.7, "int"), 0);
  EXPECT_EQ(JsonExtention::SetValue(&n, "td", 2.5, "double"), 0);
  EXPECT_EQ(JsonExtention::SetValue(&n, "tx", 2.5, "bogus"), 0);
  EXPECT_EQ(n.dump(), R"({"s":"text","b":true,"i":5,"l":1099511627776,"n":[1,2],"ti":2,"td":2.5})");
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "The value unknown: 2.5"));
  EXPECT_EQ(JsonExtention::SetValue(nullptr, "a", int32_t{1}), -1);
  JsonNode arr = JsonNode::array();
  EXPECT_EQ(JsonExtention::SetValue(&arr, "a", int32_t{1}), -1);
  EXPECT_EQ(arr.dump(), "[]");
}

// A plain cast of an out-of-range double to an integer is undefined; stored numbers saturate.
TEST(JsonExtention, SetValueSaturatesNumbersOutsideTheTargetRange) {
  struct Case {
    double value;
    const char* type;
    const char* stored;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {2.7, "int", "2"},
      {-2.7, "int", "-2"},
      {1e300, "int", "2147483647"},
      {-1e300, "int", "-2147483648"},
      {inf, "int", "2147483647"},
      {std::nan(""), "int", "0"},
      {1e300, "long", "9223372036854775807"},
      {-inf, "long", "-9223372036854775808"},
      {std::nan(""), "long", "0"},
      {4e9, "long", "4000000000"},
  };
  for (const Case& c : cases) {
    JsonNode n = JsonNode::object();
    EXPECT_EQ(JsonExtention::SetValue(&n, "v", c.value, c.type), 0);
    EXPECT_EQ(n["v"].dump(), c.stored) << c.value << " as " << c.type;
  }
}

// Copying and printing are recursive in the JSON library: text nested past the bound is refused.
TEST(JsonExtention, ParseRefusesTextNestedTooDeep) {
  auto nested = [](int depth, const std::string& open, const std::string& close) {
    std::string s;
    for (int k = 0; k < depth; ++k) s += open;
    s += "1";
    for (int k = 0; k < depth; ++k) s += close;
    return s;
  };
  struct Case {
    std::string text;
    bool parses;
  };
  const Case cases[] = {
      {nested(128, "[", "]"), true},
      {nested(129, "[", "]"), false},
      {nested(128, "{\"k\":", "}"), true},
      {nested(129, "{\"k\":", "}"), false},
      {nested(200000, "[", "]"), false},
      {"[\"" + std::string(500, '[') + "\"]", true},      // brackets inside a string do not count
      {"[\"\\\"" + std::string(500, '[') + "\"]", true},  // nor after an escaped quote
  };
  for (const Case& c : cases) {
    auto parsed = JsonExtention::Parse(c.text);
    EXPECT_EQ(parsed.has_value(), c.parses) << c.text.substr(0, 40);
    if (parsed) {
      EXPECT_FALSE(parsed->dump().empty());
    }
  }
}

TEST(JsonExtention, ArrayOperations) {
  eng::LogCapture log;
  JsonNode arr = J(R"([1,2,3,2])");
  auto isTwo = [](const JsonNode& e) { return e == 2; };
  EXPECT_EQ(JsonExtention::FindIndex(&arr, isTwo), 1);
  EXPECT_EQ(JsonExtention::FindIndex(&arr, [](const JsonNode& e) { return e == 9; }), -1);
  ASSERT_NE(JsonExtention::Find(&arr, isTwo), nullptr);
  EXPECT_EQ(JsonExtention::FindAll(&arr, isTwo)->dump(), "[2,2]");
  EXPECT_EQ(JsonExtention::Remove(&arr, JsonNode(2))->dump(), "[1,3]");
  EXPECT_EQ(JsonExtention::RemoveAll(&arr, [](const JsonNode& e) { return e.get<int>() < 3; })->dump(),
            "[3]");
  EXPECT_EQ(JsonExtention::RemoveAt(&arr, 0)->dump(), "[2,3,2]");
  EXPECT_EQ(JsonExtention::RemoveAt(&arr, 9)->dump(), "[1,2,3,2]");
  EXPECT_EQ(arr.dump(), "[1,2,3,2]") << "the source array is never changed";
  EXPECT_EQ(JsonExtention::ArrAdd(&arr, JsonNode("x")), 5);
  EXPECT_EQ(*JsonExtention::GetArrayMember(&arr, 4), "x");
  EXPECT_EQ(JsonExtention::GetArrayMember(&arr, 5), nullptr);
  EXPECT_TRUE(log.Entries().empty());

  JsonNode obj = J(R"({"a":1})");
  EXPECT_EQ(JsonExtention::FindIndex(&obj, isTwo), -1);
  EXPECT_EQ(JsonExtention::Find(&obj, isTwo), nullptr);
  EXPECT_TRUE(log.Contains("The jsondata is not a Array:{\"a\":1}"));
  EXPECT_FALSE(JsonExtention::FindAll(&obj, isTwo).has_value());
  EXPECT_EQ(JsonExtention::Remove(&obj, JsonNode(1))->dump(), R"({"a":1})");
  EXPECT_EQ(JsonExtention::ArrAdd(&obj, JsonNode(1)), -1);
  EXPECT_TRUE(log.Contains("The jsondata is not array"));
}

TEST(JsonExtention, ConversionsAndLists) {
  eng::LogCapture log;
  JsonNode i = J("7"), d = J("2.25"), s = J(R"("hi")"), b = J("false"), o = J(R"({"x":3,"y":1,"z":"no"})");
  EXPECT_EQ(JsonExtention::ToInt(&i), 7);
  EXPECT_EQ(JsonExtention::ToDouble(&d), 2.25);
  EXPECT_EQ(JsonExtention::ToFloat(&i), 7.0f);
  EXPECT_EQ(JsonExtention::ToStr(&s), "hi");
  EXPECT_EQ(JsonExtention::ToStr(&b), "False");
  EXPECT_EQ(JsonExtention::ToStr(&o), R"({"x":3,"y":1,"z":"no"})");
  EXPECT_TRUE(log.Entries().empty());
  EXPECT_EQ(JsonExtention::ToInt(nullptr), 0);
  EXPECT_EQ(JsonExtention::ToStr(nullptr), "");
  EXPECT_EQ(log.Count("The jsondata is null"), 2);
  // Member order is insertion order, and a value of the wrong kind is left out.
  EXPECT_EQ(JsonExtention::ToList<int32_t>(&o), (std::vector<int32_t>{3, 1}));
}

TEST(JsonUtil, TextFormLookupsAndUnion) {
  eng::LogCapture log;
  JsonNode n = J(R"({"i":"42","f":1.5,"b":"True","bad":"x"})");
  EXPECT_EQ(JsonUtil::GetInt(&n, "i"), 42);
  EXPECT_EQ(JsonUtil::GetDouble(&n, "f"), 1.5);
  EXPECT_TRUE(JsonUtil::GetBool(&n, "b"));
  EXPECT_TRUE(log.Entries().empty());
  EXPECT_EQ(JsonUtil::GetInt(&n, "bad", -1), -1);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "x is not a int, key:bad"));
  EXPECT_EQ(JsonUtil::GetInt(&n, "none", -2, true), -2);
  EXPECT_FALSE(log.Contains("Json key not found: none"));

  JsonNode dst = J(R"({"i":1,"new":2})");
  JsonUtil::Union(&n, dst);
  EXPECT_EQ(n["i"], 1);
  EXPECT_EQ(n["new"], 2);
  EXPECT_TRUE(log.Contains("Duplicated key [i], Override!"));

  JsonNode d = JsonUtil::EmptyData();
  JsonUtil::AddUnderDataNode(&d, "k", int32_t{3});
  EXPECT_EQ(d.dump(), R"({"data":{"k":3}})");
}

TEST(JsonUtil, WritesAndReadsFiles) {
  qmtest::TempDir dir;
  JsonNode n = J(R"({"b":1,"a":[true]})");
  ASSERT_TRUE(JsonUtil::WriteJson(dir.File("x.json"), n, true));
  auto back = JsonUtil::ReadJson(dir.File("x.json"));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, n);
  EXPECT_FALSE(JsonUtil::ReadJson(dir.File("missing.json")).has_value());
}

TEST(Map, GetPutRemove) {
  eng::LogCapture log;
  Map<std::string, int> m;
  EXPECT_EQ(m.Get("a"), nullptr);
  EXPECT_EQ(*m.Get("a", true, 5), 5);
  EXPECT_FALSE(m.Put("a", 6, false));
  EXPECT_EQ(*m["a"], 5);
  EXPECT_TRUE(m.Put("a", 6, true));
  EXPECT_EQ(*m["a"], 6);
  EXPECT_EQ(m.Remove("a"), 6);
  EXPECT_FALSE(m.Remove("a").has_value());
  EXPECT_TRUE(m.Empty());
}

}  // namespace
}  // namespace qm
