#pragma once
// A small HTTPS server on 127.0.0.1 (a port of its own) with a self-signed certificate made when it
// starts (for the address 127.0.0.1, written as PEM to CertificateFile()). Connections are served one
// after the other; each gets "Hello, world!" after its request and is closed (ServedRequests() counts
// them). A client that refuses the certificate ends the handshake and gets nothing.

#include <atomic>
#include <string>
#include <thread>

namespace QuarnTest
{

class LoopbackTLSServer
{
public:
    // The certificate's PEM goes to `certificateFile`.
    explicit LoopbackTLSServer(std::string certificateFile);
    ~LoopbackTLSServer();
    LoopbackTLSServer(const LoopbackTLSServer&) = delete;
    LoopbackTLSServer& operator=(const LoopbackTLSServer&) = delete;

    // False when the certificate or the socket could not be made.
    bool IsRunning() const { return m_Port != 0; }
    std::string URL(const std::string& path) const; // https://127.0.0.1:<port><path>
    const std::string& CertificateFile() const { return m_CertificateFile; }
    int ServedRequests() const { return m_Served.load(); }

private:
    void Accept();
    void Serve(int socket);

    std::string m_CertificateFile;
    void* m_Context = nullptr; // SSL_CTX
    int m_Listen = -1;
    int m_Wake[2] = {-1, -1};
    int m_Port = 0;
    std::atomic<int> m_Served{0};
    std::thread m_Acceptor;
};

} // namespace QuarnTest
