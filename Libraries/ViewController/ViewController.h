// The game's share sheet: a view controller that shows the platform's activity sheet with a text
// and, for sampleMethod, the image of a file.
#pragma once

#include <string>
#include "Platform/UIKit/ViewController.h"

extern "C" {
// UTF-8 texts, kept by the caller until the call returns; null reads as empty.
void sampleMethod(const char* iosPath, const char* message);
void sampleTextMethod(const char* message);
}

class ViewController : public UIViewController
{
public:
    // Its view fills the main screen, as a plain controller's loaded view does.
    ViewController();

    // shareMethod:: : the message, then the image read from the file (no image item when it cannot
    // be read); a popover on a pad below system 7.0, else modal over the key window's root.
    void ShareMethod(const std::string& path, const std::string& message);
    // shareOnlyTextMethod: : the message alone; a popover wherever the sheet offers one.
    void ShareOnlyTextMethod(const std::string& message);
};

namespace ViewControllerPlugin
{
// Puts sampleMethod and sampleTextMethod in the run time's table, where the scripts bind them.
void RegisterNativeFunctions();
} // namespace ViewControllerPlugin
