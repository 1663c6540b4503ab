/*
 * Stands in for the store's product sheet, answering loads from results set in advance and
 * recording what happened. All sheets share one locked state, so scripted results and the record
 * apply across the process. A load picks its answer at once but delivers it later through the main
 * queue; showing and hiding the sheet add their own entries.
 */
#include "Platform/StoreKit/StoreKit.h"

#include <map>
#include <mutex>

#include "Platform/UIKit/Console.h"
#include "Platform/UIKit/MainQueue.h"

namespace
{
struct Kit
{
    std::mutex lock;
    bool available = true;
    bool defaultResult = true;
    std::map<int64_t, bool> results;
    std::vector<std::string> record;
};

// The function-local static is built on first use, which C++ makes thread-safe.
Kit& TheKit()
{
    static Kit kit;
    return kit;
}

// Takes the lock itself, so it must not be called by code that already holds it.
void Note(const char* what, int64_t item)
{
    Kit& kit = TheKit();
    std::lock_guard<std::mutex> lock(kit.lock);
    kit.record.push_back(std::string(what) + " " + std::to_string(item));
}
} // namespace

bool SKStoreProductViewController::IsAvailable()
{
    Kit& kit = TheKit();
    std::lock_guard<std::mutex> lock(kit.lock);
    return kit.available;
}

void SKStoreProductViewController::SetAvailableForTests(bool available)
{
    Kit& kit = TheKit();
    std::lock_guard<std::mutex> lock(kit.lock);
    kit.available = available;
}

void SKStoreProductViewController::ScriptLoadResult(int64_t itemIdentifier, bool succeeds)
{
    Kit& kit = TheKit();
    std::lock_guard<std::mutex> lock(kit.lock);
    kit.results[itemIdentifier] = succeeds;
}

void SKStoreProductViewController::SetDefaultLoadResult(bool succeeds)
{
    Kit& kit = TheKit();
    std::lock_guard<std::mutex> lock(kit.lock);
    kit.defaultResult = succeeds;
}

std::vector<std::string> SKStoreProductViewController::Record()
{
    Kit& kit = TheKit();
    std::lock_guard<std::mutex> lock(kit.lock);
    return kit.record;
}

// Answers already queued are not recalled, since each carries its own result.
void SKStoreProductViewController::Reset()
{
    Kit& kit = TheKit();
    std::lock_guard<std::mutex> lock(kit.lock);
    kit.available = true;
    kit.defaultResult = true;
    kit.results.clear();
    kit.record.clear();
}

void SKStoreProductViewController::LoadProductWithParameters(int64_t itemIdentifier, std::function<void(bool, const std::string&)> completion)
{
    bool succeeds;
    {
        Kit& kit = TheKit();
        std::lock_guard<std::mutex> lock(kit.lock);
        auto it = kit.results.find(itemIdentifier);
        succeeds = it != kit.results.end() ? it->second : kit.defaultResult;
        kit.record.push_back("load " + std::to_string(itemIdentifier));
    }
    m_Item = itemIdentifier;
    // The result is captured by value, so scripting another answer after this call does not change
    // it. The sheet itself is not captured, and an empty completion is allowed.
    DispatchAsyncMain([succeeds, completion = std::move(completion)] {
        if (completion)
            completion(succeeds, succeeds ? std::string() : std::string("The product could not be loaded."));
    });
}

// Does no more than tell the delegate: hiding the sheet is left to the delegate, and "dismiss" is
// recorded when the view disappears.
void SKStoreProductViewController::Finish()
{
    if (m_Delegate)
        m_Delegate->ProductViewControllerDidFinish(this);
}

void SKStoreProductViewController::ViewDidAppear(bool)
{
    // The item is that of the latest load on this sheet, or 0 if none was started.
    Note("present", m_Item);
    UIConsoleLine("StoreKit: the product sheet shows item %lld", static_cast<long long>(m_Item));
}

void SKStoreProductViewController::ViewDidDisappear(bool)
{
    Note("dismiss", m_Item);
}
