#pragma once
#include <cstdint>
#include <string>

namespace engine::sdk {

// An advertisement request. The house-ad network targets nothing, so a request carries nothing.
struct AdRequest {};

// What one impression earned.
struct AdValue {
    std::int64_t Value = 0;    ///< amount in micro-units of the currency
    std::string CurrencyCode;  ///< ISO 4217 code, e.g. "EUR"
};

// Why an advertisement could not be loaded or shown.
struct AdError {
    int Code = 0;
    std::string Message;
    std::string GetMessage() const { return Message; }
    std::string ToString() const { return "Code: " + std::to_string(Code) + ", Message: " + Message; }
};

struct LoadAdError : AdError {};

// Where the advertisement came from; printable for the log.
struct ResponseInfo {
    std::string ResponseId;
    std::string AdapterClassName;
    std::string ToString() const {
        return "{ ResponseId: " + ResponseId + ", Adapter: " + AdapterClassName + " }";
    }
};

enum class BannerPosition { Top, Bottom };
enum class BannerType { Banner, SmartBanner };

}  // namespace engine::sdk
