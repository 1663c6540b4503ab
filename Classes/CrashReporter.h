#pragma once
// Logs an uncaught exception (name, reason, call stack) to the system log and hands it on to
// the handler installed before the shell's, so an earlier crash reporter still sees it.

struct NSException;

void InitCrashHandling();
void UncaughtExceptionHandler(const NSException& exception);
