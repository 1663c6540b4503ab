/*
 * Makes a request asynchronous by running the blocking call inside a queue operation, which is
 * occupied for the whole transfer.
 */
#include "PlatformDependent/iPhonePlayer/URLConnectionExtension.h"

#include "Platform/CoreMotion/OperationQueue.h"

void customSendAsynchronousRequest(const URLRequest& request, NSOperationQueue* queue,
                                   URLConnectionCompletionHandler completionHandler)
{
    // Both are captured by copy because the operation can outlive this call. The handler receives
    // pointers to the operation's locals, so it must copy what it keeps.
    queue->AddOperation([request, completionHandler] {
        URLResponse response;
        std::vector<char> data;
        std::string error;
        if (URLConnection::SendSynchronousRequest(request, response, data, error))
            completionHandler(&response, &data, nullptr);
        else
            completionHandler(nullptr, nullptr, &error);
    });
}
