#include <benchmark/benchmark.h>

#include <string>

#include "app/shell/AppSettings.h"
#include "app/shell/net/BodyScrambler.h"

namespace {

// A reply body of about n bytes, part Chinese, as the server's list answers are.
std::string replyOfSize(std::size_t size) {
  std::string text = R"({"result":1,"msg":"成功","items":[)";
  while (text.size() < size) text += R"({"user_id":10086,"nick_name":"小明","signature":"这个人很懒"},)";
  text.back() = ']';
  return text + "}";
}

// Every request scrambles its query once.
void BM_EncodeQuery(benchmark::State& state) {
  const auto settings = AppSettings::defaults().scrambler;
  const std::string query = "appid=10001&version=2.0&time=1456797600&user_id=10086&page=1&nick_name=小明";
  for (auto _ : state) benchmark::DoNotOptimize(BodyScrambler::encode(query, settings));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * query.size()));
}
BENCHMARK(BM_EncodeQuery);

// Every reply is unscrambled once, lists being the largest.
void BM_DecodeReply(benchmark::State& state) {
  const auto settings = AppSettings::defaults().scrambler;
  const std::string reply = replyOfSize(static_cast<std::size_t>(state.range(0)));
  const std::string scrambled = BodyScrambler::encode(reply, settings);
  for (auto _ : state) benchmark::DoNotOptimize(BodyScrambler::decode(scrambled, settings));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply.size()));
}
BENCHMARK(BM_DecodeReply)->Arg(1 << 10)->Arg(64 << 10);

}  // namespace
