#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The people of the demo: the demo account, the peers of its first conversations, and the
// others the loopback application server lists (scripts/serve). Every one of them can sign in
// to a run (`velqo --demo --user ID`) and to the loopback communication service.
namespace demo {

struct DemoPerson {
  const char* id;
  const char* nickName;
  int sex;  // 1 male, 2 female
  int age;
  const char* sign;  // the signature under the name
  bool online;
};

inline constexpr DemoPerson kDemoPeople[] = {
    {"10001", "演示用户", 1, 26, "第一次来，请多关照", true},
    {"20001", "小雨", 2, 22, "喜欢下雨天和老歌", true},
    {"20002", "阿杰", 1, 27, "健身、摄影、旅行", true},
    {"20003", "晓晓", 2, 24, "今天也要开心鸭", true},
    {"20004", "可可", 2, 21, "爱笑的女孩运气不会太差", true},
    {"20005", "大伟", 1, 30, "认真生活", true},
    {"20006", "安琪", 2, 25, "一个人的旅行", true},
    {"20007", "老王", 1, 35, "会做饭的程序员", true},
    {"20008", "糖糖", 2, 20, "甜食爱好者", true},
    {"20009", "子涵", 2, 23, "想去看海", true},
    {"20010", "阿明", 1, 28, "吉他弹唱", true},
    {"20011", "思思", 2, 26, "周末一起爬山吗", true},
    {"20012", "小北", 1, 24, "北漂第三年", true},
    {"20013", "梦瑶", 2, 22, "声音控", true},
    {"20014", "浩然", 1, 29, "养了一只橘猫", true},
    {"20015", "婉清", 2, 27, "读书、咖啡、电影", true},
    {"20016", "凯文", 1, 31, "篮球场见", false},
    {"20017", "依依", 2, 19, "刚上大学", false},
    {"20018", "志强", 1, 33, "踏实靠谱", false},
    {"20019", "雪儿", 2, 25, "南方姑娘", false},
    {"20020", "天宇", 1, 26, "夜猫子", false},
    {"20021", "琪琪", 2, 24, "舞蹈老师", false},
    {"20022", "阿飞", 1, 27, "骑行爱好者", false},
    {"20023", "小雅", 2, 23, "画画的小雅", false},
    {"20024", "俊杰", 1, 25, "游戏开黑", false},
    {"20025", "美琳", 2, 28, "烘焙达人", false},
    {"20026", "大海", 1, 32, "喜欢钓鱼", false},
    {"20027", "欣然", 2, 21, "追剧中", false},
    {"20028", "一鸣", 1, 24, "考研加油", false},
    {"20029", "晴晴", 2, 26, "晴天最好", false},
    {"20030", "子墨", 1, 29, "写字的人", false},
};

// The demo accounts' password on the login form (letters and digits, as the form asks) and
// mobile number: "138000" and the five digits of the id, so 10001 signs in as 13800010001.
inline constexpr const char* kDemoPassword = "demo1234";
inline std::string mobileOf(std::string_view id) { return "138000" + std::string(id); }

// The session cookie the demo's application server sets at login: it names the user whose coins
// a request spends. A run signed in as a demo person stores it as that login would.
inline constexpr const char* kSessionCookieName = "velqo_uid";
inline std::string sessionCookieOf(std::string_view id) { return kSessionCookieName + ("=" + std::string(id)); }

// Where the demo's application server serves its pictures, under its first address, and which
// of its head pictures a person has, by the person's place in kDemoPeople ("head_3.png").
inline constexpr const char* kPicturesPath = "pictures/";
inline constexpr std::size_t kHeadPictureCount = 8;
inline std::string headPictureOf(std::size_t index) {
  return "head_" + std::to_string(index % kHeadPictureCount + 1) + ".png";
}

// The person with that id; null when the demo has none.
inline const DemoPerson* findDemoPerson(std::string_view id) {
  for (const DemoPerson& person : kDemoPeople) {
    if (id == person.id) return &person;
  }
  return nullptr;
}

}  // namespace demo
