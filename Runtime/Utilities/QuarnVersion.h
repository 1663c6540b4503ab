#pragma once
// The engine's release string. Serialized files carry the release that wrote them and are refused
// when it differs; web requests send it in their version header; scripts read it. One constant, so
// that the writer, the reader and every other user agree.

#define QUARN_VERSION "1.0.0f1"

inline constexpr const char kQuarnVersion[] = QUARN_VERSION;
