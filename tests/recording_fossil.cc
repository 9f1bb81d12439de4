/*
 * Answers FOSSIL interrupt 14h from the public script fields and records every request, copying a
 * 19h block first so the record keeps the bytes as passed. 03h consumes one queued carrier answer
 * per call, falls back to carrierAfter, and reports no carrier once sent reaches carrierUntilSent.
 * 02h consumes a key while 0Ch only peeks. 19h appends at most takeAtMost bytes to sent and
 * returns that count.
 */
#include "tests/recording_fossil.h"

#include <algorithm>

namespace korvale {

Registers RecordingFossil::interrupt14(const Registers& in) {
  Request request{in, {}};
  if (in.ah() == 0x19 && in.buffer != nullptr)
    request.block.assign(reinterpret_cast<const char*>(in.buffer), in.cx);
  requests.push_back(request);

  Registers out = in;
  switch (in.ah()) {
    case 0x03: {
      bool present = carrierAfter;
      if (!carrier.empty()) {
        present = carrier.front();
        carrier.pop_front();
      }
      if (sent.size() >= carrierUntilSent) present = false;
      out.ax = present ? 0x6088 : 0x6008;
      break;
    }
    case 0x04:
      out.ax = initAnswer;
      break;
    case 0x02:
      out.ax = input.empty() ? 0x8000 : input.front();
      if (!input.empty()) input.pop_front();
      break;
    case 0x0C:
      out.ax = input.empty() ? 0xFFFF : input.front();
      break;
    case 0x19: {
      const size_t n = std::min<size_t>(in.cx, takeAtMost);
      sent.append(request.block, 0, n);
      out.ax = static_cast<uint16_t>(n);
      break;
    }
    default:
      break;
  }
  return out;
}

PortSettings RecordingFossil::portSettings() const {
  return [setting = lineSetting](int) { return setting; };
}

std::vector<uint8_t> RecordingFossil::functions() const {
  std::vector<uint8_t> f;
  for (const Request& r : requests) f.push_back(r.in.ah());
  return f;
}

}  // namespace korvale
