#include "app/ReplayDownload.h"

#include <optional>

#include "app/AppError.h"
#include "engine/net/HttpClient.h"
#include "game/services/ReplayShare.h"

namespace vs {

namespace {
// One line, whatever the library said.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}
}  // namespace

std::string downloadReplay(const std::string& address) {
    HttpLimits limits;
    limits.connectSeconds = 5;
    limits.totalSeconds = 30;
    limits.maxReplyBytes = replayshare::kMaxReplayBytes;
    std::optional<HttpReply> got;
    {
        HttpClient http;
        http.start(address, limits, [&got](HttpReply reply) { got = std::move(reply); });
        http.finishAll();  // nothing plays before the replay is here: waiting is all there is to do
    }
    const std::string where = "replay '" + address + "': ";
    if (!got) throw AppError(2, where + "no answer came");
    if (!got->completed) throw AppError(2, where + "cannot be downloaded (" + oneLine(got->error) + ")");
    if (got->status != 200) throw AppError(2, where + "the server answered HTTP " + std::to_string(got->status));
    return std::move(got->body);
}

}  // namespace vs
