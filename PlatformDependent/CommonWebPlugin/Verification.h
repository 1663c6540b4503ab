#pragma once
// Integrity checks of downloaded containers: the CRC-32 over their files and the SHA-1 text
// that names download-cache folders.
#include <string>

unsigned int CRCBegin();
unsigned int CRCFeed(unsigned int crc, const unsigned char* data, unsigned long length);
unsigned int CRCDone(unsigned int crc);

// SHA-1 of the bytes as 40 lower-case hexadecimal characters.
std::string GenerateHash(const unsigned char* data, unsigned long length);
