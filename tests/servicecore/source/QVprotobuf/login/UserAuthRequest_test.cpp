#include "servicecore/source/QVprotobuf/login/UserAuthRequest.h"

#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"
#include "tests/servicecore/source/QVprotobuf/login/wire_bytes.h"

#include <openssl/evp.h>

namespace {

using namespace qvproto;

std::string upperMd5Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EXPECT_EQ(EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr), 1);
  std::string out;
  char pair[3];
  for (unsigned int i = 0; i < size; ++i) {
    std::snprintf(pair, sizeof pair, "%02X", digest[i]);
    out += pair;
  }
  return out;
}

// A field of a record as spaced hex: tag, length and text.
std::string textField(uint8_t tag, const std::string& value) {
  return hex(std::string{static_cast<char>(tag), static_cast<char>(value.size())} + value);
}

std::optional<std::string> present(bool has, const std::string& value) {
  return has ? std::optional(value) : std::nullopt;
}

std::optional<std::string> present(const char* expected) {
  return expected ? std::optional<std::string>(expected) : std::nullopt;
}

UserAuthRequest loginOf(uint32_t authType) {
  UserAuthRequest request;
  request.authType = authType;
  request.appId = "app";
  request.userName = "alice";
  request.token = "tok";
  request.device = 2;
  request.sdkVersion = "5.2.0r";
  request.imei = "imei1";
  request.mode = 1;
  request.networkType = 1;
  request.signingTime = "20160301100000";
  request.digest = upperMd5Hex;
  return request;
}

TEST(UserAuth, EmptyRecordFramesToOneByteAndReadsTypeOne) {
  UserAuthInner record;
  EXPECT_EQ(frameHex(record), "00");
  EXPECT_EQ(record.authtype(), 1u);
  EXPECT_FALSE(record.has_authtype());
}

TEST(UserAuth, FieldsGoOutInNumberOrderAndPresenceDecides) {
  UserAuthInner record;
  record.set_username("abc");
  record.set_authtype(1);  // the default value, still written because it is present
  EXPECT_EQ(hex(record.SerializeAsString()), "08 01 1a 03 61 62 63");

  UserAuthInner wide;
  wide.set_device(static_cast<uint32_t>(-1));
  EXPECT_EQ(hex(wide.SerializeAsString()), "28 ff ff ff ff 0f");
}

TEST(UserAuth, UnknownFieldSurvivesARoundTrip) {
  // userName "a", then field 20 (varint 1) that this client does not know
  const std::string frame = bytes("06 1a 01 61 a0 01 01");
  UserAuthInner record;
  ASSERT_EQ(decodeFrom(record, frame), 0);
  EXPECT_EQ(frameHex(record), hex(frame));
}

TEST(UserAuthLogin, SignedByTheCore) {
  std::string signedText;
  UserAuthRequest request = loginOf(kSignedByCore);
  request.digest = [&](const std::string& text) {
    signedText = text;
    return upperMd5Hex(text);
  };
  UserAuthInner record;
  ASSERT_EQ(fillLogin(record, request), 0);
  EXPECT_EQ(signedText, "appalice20160301100000tok");
  const std::string sig = upperMd5Hex("appalice20160301100000tok");
  ASSERT_EQ(sig.size(), 32u);
  EXPECT_EQ(record.sig(), sig);
  EXPECT_EQ(hex(record.SerializeAsString()),
            "08 01 " + textField(0x12, "app") + " " + textField(0x1a, "alice") + " " +
                textField(0x22, "20160301100000") + " 28 02 " + textField(0x32, sig) + " " +
                textField(0x3a, "5.2.0r") + " " + textField(0x42, "imei1") + " 48 01 50 01");
}

TEST(UserAuthLogin, CredentialsByType) {
  struct Case {
    const char* name;
    uint32_t authType;
    const char* timestamp;
    uint32_t sentType;
    const char* sentTimestamp;  // null: field 4 absent
    const char* sentSig;
    const char* sentPassword;
  } cases[] = {
      {"password", kPasswordAuth, nullptr, 3, nullptr, nullptr, "tok"},
      {"token", kTokenAuth, "ignored", 5, nullptr, nullptr, "tok"},
      {"caller-signed with time", kSignedByCaller, "20160301", 1, "20160301", "tok", nullptr},
      {"caller-signed without time", kSignedByCaller, "", 1, nullptr, "tok", nullptr},
      {"link-id type given by the caller", kLinkIdRelogin, nullptr, 2, nullptr, nullptr, nullptr},
      {"unknown type", 9, nullptr, 9, nullptr, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UserAuthRequest request = loginOf(c.authType);
    request.timestamp = c.timestamp;
    request.digest = [](const std::string&) -> std::string {
      ADD_FAILURE() << "only type 1 is signed";
      return "";
    };
    UserAuthInner record;
    ASSERT_EQ(fillLogin(record, request), 0);
    EXPECT_EQ(record.authtype(), c.sentType);
    EXPECT_EQ(present(record.has_timestamp(), record.timestamp()), present(c.sentTimestamp));
    EXPECT_EQ(present(record.has_sig(), record.sig()), present(c.sentSig));
    EXPECT_EQ(present(record.has_password(), record.password()), present(c.sentPassword));
    // the fields every type carries
    EXPECT_EQ(record.appid(), "app");
    EXPECT_EQ(record.username(), "alice");
    EXPECT_EQ(record.device(), 2u);
    EXPECT_EQ(record.sdkversion(), "5.2.0r");
    EXPECT_EQ(record.imei(), "imei1");
    EXPECT_EQ(record.mode(), 1u);
    EXPECT_EQ(record.networktype(), 1u);
  }
}

TEST(UserAuthLogin, NoNetworkGoesOutAsOther) {
  UserAuthRequest request = loginOf(kPasswordAuth);
  request.networkType = 0;
  request.sdkVersion = nullptr;
  UserAuthInner record;
  ASSERT_EQ(fillLogin(record, request), 0);
  EXPECT_EQ(record.networktype(), 6u);
  EXPECT_TRUE(record.has_sdkversion());  // an empty version is still sent
}

TEST(UserAuthLogin, RequiredTextsAreRefused) {
  const auto clear = [](const char* UserAuthRequest::*field) {
    return [field](UserAuthRequest& r) { r.*field = ""; };
  };
  struct Case {
    const char* name;
    std::function<void(UserAuthRequest&)> change;
  } cases[] = {
      {"appId", clear(&UserAuthRequest::appId)},
      {"userName", clear(&UserAuthRequest::userName)},
      {"token", clear(&UserAuthRequest::token)},
      {"imei", clear(&UserAuthRequest::imei)},
      {"null imei", [](UserAuthRequest& r) { r.imei = nullptr; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UserAuthRequest request = loginOf(kSignedByCore);
    c.change(request);
    UserAuthInner record;
    EXPECT_EQ(fillLogin(record, request), kArgumentMissing);
    EXPECT_EQ(record.ByteSizeLong(), 0u);
  }
}

TEST(UserAuthLogin, UnsignableTypeOneSendsNothing) {
  struct Case {
    const char* name;
    const char* signingTime;
    LoginDigest digest;
  } cases[] = {
      {"no signing time", nullptr, upperMd5Hex},
      {"no digest", "20160301100000", nullptr},
      {"digest fails", "20160301100000", [](const std::string&) { return std::string(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UserAuthRequest request = loginOf(kSignedByCore);
    request.signingTime = c.signingTime;
    request.digest = c.digest;
    UserAuthInner record;
    EXPECT_EQ(fillLogin(record, request), kSignatureNotMade);
  }
}

TEST(UserAuthRelogin, LinkIdReloginCarriesTypeAndNetworkWithTheLinkIdInTheEnvelope) {
  UserAuthRequest kept = loginOf(kSignedByCore);
  UserAuthInner record;
  ASSERT_EQ(fillRelogin(record, kept, "L1"), 0);
  EXPECT_EQ(hex(record.SerializeAsString()), "08 02 50 01");

  MsgLiteInner envelope;
  ASSERT_EQ(fillRequestEnvelope(envelope, kUserAuthType, 7, &record), 0);
  envelope.set_token("L1");
  // type 20, payload (the frame 04 08 02 50 01), clientNo 7, token "L1"
  EXPECT_EQ(frameHex(envelope), "0f 08 14 12 05 04 08 02 50 01 18 07 42 02 4c 31");
}

TEST(UserAuthRelogin, WithoutLinkIdResendsWhatWasKept) {
  // Nothing kept but the token and an empty time stamp: every common field still goes out, empty.
  struct Case {
    const char* name;
    uint32_t authType;
    const char* linkId;
    std::string frame;
  } cases[] = {
      {"kept type 2 alone", kLinkIdRelogin, "", "04 08 02 50 06"},
      {"caller-signed sends its empty time", kSignedByCaller, nullptr,
       "17 08 01 12 00 1a 00 22 00 28 00 32 03 74 6f 6b 3a 00 42 00 48 00 50 06"},
      {"password", kPasswordAuth, "", "15 08 03 12 00 1a 00 28 00 3a 00 42 00 48 00 50 06 5a 03 74 6f 6b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UserAuthRequest kept;
    kept.authType = c.authType;
    kept.token = "tok";
    kept.timestamp = "";
    UserAuthInner record;
    ASSERT_EQ(fillRelogin(record, kept, c.linkId), 0);
    EXPECT_EQ(frameHex(record), c.frame);
  }
}

TEST(UserAuthRelogin, TypeOneSignsAgainWithTheNewTime) {
  UserAuthRequest kept = loginOf(kSignedByCore);
  kept.signingTime = "20160302080000";
  UserAuthInner record;
  ASSERT_EQ(fillRelogin(record, kept, nullptr), 0);
  EXPECT_EQ(record.timestamp(), "20160302080000");
  EXPECT_EQ(record.sig(), upperMd5Hex("appalice20160302080000tok"));

  kept.token = "";  // a kept empty token cannot be signed
  UserAuthInner unsigned_;
  EXPECT_EQ(fillRelogin(unsigned_, kept, nullptr), kSignatureNotMade);
}

}  // namespace
