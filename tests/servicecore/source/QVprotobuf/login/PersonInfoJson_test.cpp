#include "servicecore/source/QVprotobuf/login/PersonInfoJson.h"

#include "tests/servicecore/source/QVprotobuf/login/json_text.h"
#include "tests/servicecore/source/QVprotobuf/login/wire_bytes.h"

namespace {

using namespace qvproto;

TEST(PersonInfoJson, KeysInOrderOnlyWhenPresent) {
  PersonInfoRespInner full;
  full.set_version(9007199254740993u);
  full.set_nickname("Al");
  full.set_sex(2);
  full.set_birth("1990-01-01");
  full.set_sign("");
  EXPECT_EQ(compact(personInfoJson(full)),
            R"({"nickname":"Al","birth":"1990-01-01","sign":"","sex":2,"version":9007199254740993})");

  PersonInfoRespInner versionOnly;
  ASSERT_EQ(decodeFrom(versionOnly, bytes("02 08 07")), 0);
  EXPECT_EQ(compact(personInfoJson(versionOnly)), R"({"version":7})");
  EXPECT_EQ(versionOnly.version(), 7u);  // what the answer to setting person info reports

  EXPECT_EQ(compact(personInfoJson(PersonInfoRespInner())), "{}");
  EXPECT_EQ(PersonInfoRespInner().version(), 0u);
}

TEST(PersonInfoJson, UndeclaredFieldsAreKeptAfterTheDeclaredOnes) {
  // field 9 (varint 5) arrives before field 2 "x"
  const std::string frame = bytes("05 48 05 12 01 78");
  PersonInfoRespInner record;
  ASSERT_EQ(decodeFrom(record, frame), 0);
  EXPECT_EQ(frameHex(record), "05 12 01 78 48 05");
}

TEST(UserStatesJson, EntriesInOrder) {
  GetMultiUserStateRespInner record;
  GetUserStateRespInner* first = record.add_users();
  first->set_useracc("a");
  first->set_network(1);
  first->set_state(1);
  first->set_device(2);
  record.add_users()->set_state(0);
  EXPECT_EQ(compact(userStatesJson(record)),
            R"({"users":[{"useracc":"a","network":1,"state":1,"device":2},{"state":0}]})");
}

TEST(UserStatesJson, ListFormElseOneEntryAlone) {
  struct Case {
    const char* name;
    std::string payload;
    const char* json;
  } cases[] = {
      {"list of one", "07 0a 05 0a 01 61 18 01", R"({"users":[{"useracc":"a","state":1}]})"},
      {"empty list", "00", R"({"users":[]})"},
      // "bob" read as a list entry declares a field longer than the bytes: only the single form parses
      {"one entry alone", "09 0a 03 62 6f 62 10 01 18 01", R"({"users":[{"useracc":"bob","network":1,"state":1}]})"},
      {"neither", "03 0a 05 61", "nothing"},
      {"no bytes", "", "nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(compactOrNothing(decodeUserStatesJson(bytes(c.payload))), c.json);
  }
}

}  // namespace
