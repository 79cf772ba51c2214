/*
 * Writes the "k=" line for a key; method 4 carries no key text, so key is ignored there.
 */
#include "servicecore/source/call/sdp/SdpBandwidth.h"

void SdpEncryptkey::encode(std::ostream& out) const {
  switch (method) {
    case 1: out << "k=clear:" << key << "\r\n"; break;
    case 2: out << "k=base64:" << key << "\r\n"; break;
    case 3: out << "k=uri:" << key << "\r\n"; break;
    case 4: out << "k=prompt\r\n"; break;
    default: break;
  }
}
