// Everything a serialized class needs to compile its Transfer for the four transfer functions,
// object references included.
// Include it in the .cpp that defines Transfer, then instantiate with
// QUARN_INSTANTIATE_TEMPLATE_TRANSFER(Class).
#pragma once

#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TransferFunctions/TransferPPtr.h"

#define QUARN_INSTANTIATE_TEMPLATE_TRANSFER(Class) \
    template void Class::Transfer(StreamedBinaryRead<false>&); \
    template void Class::Transfer(StreamedBinaryWrite<false>&); \
    template void Class::Transfer(RemapPPtrTransfer&); \
    template void Class::Transfer(ProxyTransfer&);

// The four virtual redirects of an engine class. The type-tree visit opens the root node
// ("Base", the class name) around the class's fields.
#define QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(Class) \
    void Class::VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) { Transfer(transfer); } \
    void Class::VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) { Transfer(transfer); } \
    void Class::VirtualRedirectTransfer(RemapPPtrTransfer& transfer) { Transfer(transfer); } \
    void Class::VirtualRedirectTransfer(ProxyTransfer& transfer) \
    { \
        transfer.BeginTransfer("Base", Class::GetClassStringStatic(), reinterpret_cast<char*>(this), kNoTransferFlags); \
        Transfer(transfer); \
        transfer.EndTransfer(); \
    }
