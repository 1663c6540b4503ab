#pragma once
// The Foundation and UIKit values the system hands the application delegate with notifications:
// payload dictionaries (property-list values), device tokens, registration errors and local
// notifications. Plain values: tests build them directly.
//
// Implements: the fields the engine reads. Does not implement: scheduling or presenting
// notifications.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UIKit/PropertyList.h"

// A payload or user-info dictionary (kind kDictionary).
typedef PlistValue NSDictionary;
inline NSDictionary NSDictionaryNew()
{
    NSDictionary dictionary;
    dictionary.kind = PlistValue::kDictionary;
    return dictionary;
}

struct NSData
{
    std::vector<uint8_t> bytes;
};

struct NSError
{
    // Absent when the error carries no description.
    std::optional<std::string> localizedDescription;
};

// Calendar identifiers.
inline constexpr const char* NSGregorianCalendar = "gregorian";
inline constexpr const char* NSBuddhistCalendar = "buddhist";
inline constexpr const char* NSChineseCalendar = "chinese";
inline constexpr const char* NSHebrewCalendar = "hebrew";
inline constexpr const char* NSIslamicCalendar = "islamic";
inline constexpr const char* NSIslamicCivilCalendar = "islamic-civil";
inline constexpr const char* NSJapaneseCalendar = "japanese";
inline constexpr const char* NSRepublicOfChinaCalendar = "roc";
inline constexpr const char* NSPersianCalendar = "persian";
inline constexpr const char* NSIndianCalendar = "indian";
inline constexpr const char* NSISO8601Calendar = "iso8601";

struct UILocalNotification
{
    double fireDate = 0; // seconds since the reference date
    std::string timeZone;
    int repeatInterval = 0;
    std::string repeatCalendar; // a calendar identifier, or empty
    std::string alertBody;
    std::string alertAction;
    bool hasAction = true;
    std::string alertLaunchImage;
    std::string soundName;
    int applicationIconBadgeNumber = 0;
    NSDictionary userInfo = NSDictionaryNew();
};
