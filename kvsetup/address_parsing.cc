#include "kvsetup/address_parsing.h"

#include "text/text.h"

namespace korvale {

namespace {

bool isWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Walks an answer the way sscanf walks its input; each call is one directive of a format.
class AnswerScanner {
 public:
  explicit AnswerScanner(std::string_view text) : text_(text) {}

  // "%d". False, with *value untouched, when no digit follows the blanks and the sign.
  bool number(int16_t* value) {
    skipWhite();
    size_t i = at_;
    if (i < text_.size() && (text_[i] == '+' || text_[i] == '-')) ++i;
    const size_t digits = i;
    while (i < text_.size() && text_[i] >= '0' && text_[i] <= '9') ++i;
    if (i == digits) return false;
    *value = parseDecimal(text_.substr(at_, i - at_));
    at_ = i;
    return true;
  }

  // A separator of the format: it must be the very next character.
  bool separator(char c) {
    if (at_ >= text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }

  // "%s". False, with *value untouched, when nothing but white space is left.
  bool word(std::string* value) {
    skipWhite();
    size_t i = at_;
    while (i < text_.size() && !isWhite(text_[i])) ++i;
    if (i == at_) return false;
    *value = std::string(text_.substr(at_, i - at_));
    at_ = i;
    return true;
  }

 private:
  void skipWhite() {
    while (at_ < text_.size() && isWhite(text_[at_])) ++at_;
  }

  std::string_view text_;
  size_t at_ = 0;
};

// "%d:%d/%d", followed by "@%s" when domain is given; returns the count of values read.
int scanAddress(std::string_view answer, int16_t* zone, int16_t* net, int16_t* node,
                std::string* domain) {
  AnswerScanner in(answer);
  if (!in.number(zone)) return 0;
  if (!in.separator(':') || !in.number(net)) return 1;
  if (!in.separator('/') || !in.number(node)) return 2;
  if (domain == nullptr || !in.separator('@') || !in.word(domain)) return 3;
  return 4;
}

// "%d/%d"; returns the count of numbers read.
int scanNetNode(std::string_view answer, int16_t* net, int16_t* node) {
  AnswerScanner in(answer);
  if (!in.number(net)) return 0;
  if (!in.separator('/') || !in.number(node)) return 1;
  return 2;
}

}  // namespace

NetworkAddress parseNetworkAddress(std::string_view answer) {
  NetworkAddress address;
  const int converted =
      scanAddress(answer, &address.zone, &address.net, &address.node, &address.domain);
  if (converted < 4) address.domain.clear();
  if (converted < 3) address.zone = address.net = address.node = 0;
  return address;
}

BossAddress parseBossAddress(std::string_view answer) {
  BossAddress boss;
  scanNetNode(answer, &boss.net, &boss.node);
  return boss;
}

GatewayAddress parseGatewayAddress(std::string_view answer, int16_t ownZone, int16_t ownNet) {
  GatewayAddress gateway;
  if (scanAddress(answer, &gateway.zone, &gateway.net, &gateway.node, nullptr) != 1) {
    return gateway;
  }
  // The one number read may be the net of "Net/Node" or a bare node: read the answer again.
  gateway.zone = ownZone;
  if (scanNetNode(answer, &gateway.net, &gateway.node) == 1) {
    gateway.net = ownNet;
    gateway.node = parseDecimal(answer);
  }
  return gateway;
}

}  // namespace korvale
