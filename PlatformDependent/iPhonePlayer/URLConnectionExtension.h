#pragma once
// The engine's extension of the platform's URL connection.

#include <functional>
#include <string>
#include <vector>

#include "Platform/URLConnection/URLConnection.h"

class NSOperationQueue;

// Called on the queue's thread: the response and the data when the transfer completed (the error
// null), else the error (the response and the data null).
typedef std::function<void(const URLResponse* response, const std::vector<char>* data, const std::string* error)>
    URLConnectionCompletionHandler;

// Adds an operation to the queue that sends the request synchronously and then calls the handler.
void customSendAsynchronousRequest(const URLRequest& request, NSOperationQueue* queue,
                                   URLConnectionCompletionHandler completionHandler);
