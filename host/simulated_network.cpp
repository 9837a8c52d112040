#include "host/simulated_network.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "app/safe_file_name.h"
#include "host/phone.h"
#include "platform/network/http_request.h"

namespace host {

namespace {

const char* methodName(network::HttpRequest::Type type) {
    switch (type) {
        case network::HttpRequest::Type::GET: return "GET";
        case network::HttpRequest::Type::POST: return "POST";
        case network::HttpRequest::Type::PUT: return "PUT";
        case network::HttpRequest::Type::DELETE: return "DELETE";
    }
    return "?";
}

}  // namespace

void SimulatedNetwork::install() {
    network::HttpClient::getInstance()->setStandIn(
        [this](const network::HttpRequest& request, network::HttpClient::StandInReply reply) {
            take(request, std::move(reply));
        });
}

void SimulatedNetwork::uninstall() { network::HttpClient::getInstance()->setStandIn(nullptr); }

std::optional<std::vector<char>> SimulatedNetwork::servedFile(const std::string& url) const {
    const std::string address = url.substr(0, url.find_first_of("?#"));
    const std::string name = safeFileNameOfAddress(address);
    if (name.empty()) return std::nullopt;
    std::error_code ec;
    for (const std::string& dir : served_) {
        const std::filesystem::path path = std::filesystem::path(dir) / name;
        if (!std::filesystem::is_regular_file(path, ec)) continue;
        std::ifstream in(path, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) return std::nullopt;
        return bytes;
    }
    return std::nullopt;
}

void SimulatedNetwork::take(const network::HttpRequest& request, network::HttpClient::StandInReply reply) {
    const std::string& url = request.getUrl();
    if (const std::optional<GameDataServer::Kind> kind = GameDataServer::kindOf(url);
        kind && request.getRequestType() == network::HttpRequest::Type::POST) {
        gameData_.take(*kind, std::string(request.getRequestData(), request.getRequestDataSize()), std::move(reply));
        return;
    }
    if (request.getRequestType() == network::HttpRequest::Type::GET) {
        if (std::optional<std::vector<char>> file = servedFile(url)) {
            report("net: served " + safeFileNameOfAddress(url.substr(0, url.find_first_of("?#"))) + " (" +
                   std::to_string(file->size()) + " bytes)");
            network::StandInAnswer answer;
            answer.body = std::move(*file);
            reply(std::move(answer));
            return;
        }
    }
    report(std::string("net: ") + methodName(request.getRequestType()) + " " + url + " refused, no network");
    network::StandInAnswer refused;
    refused.transferred = false;
    refused.error = "no network in the host";
    reply(std::move(refused));
}

}  // namespace host
