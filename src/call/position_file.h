#pragma once
// The position record as a file of the node's own, and the reading of the
// lines a log gained since it: shared by MAILER_LOG and LOGFILE alone.

#include <cstdint>
#include <string>

#include "files/own_files.h"
#include "call/mailer_delta.h"
#include "call/position_record.h"

inline constexpr char kNoNumberForThisCall[] =
    "; no number for this call, the next calls get the lines the mailer adds";

enum class Record { Missing, Untrusted, Read };

// The record's position; why it cannot be trusted in problem.
Record ReadRecord(const OwnPlace& place, LogPosition& position, std::string& problem);

// True when the lines after the recorded position are this log's, now as
// status gave it; otherwise false, with a message that names the log as
// `log` does (such as "MAILER_LOG syslog").
bool RecordHoldsThisLog(Record record, const LogPosition& recorded, const LogPosition& now, const std::string& log,
                        const std::string& recordPath, const std::string& problem);

// Feeds the bytes of the file open as fd from offset to size to delta; false,
// with a message, when a read fails.
bool ReadAddedLines(int fd, std::int64_t offset, std::int64_t size, MailerDelta& delta, const std::string& log);

// Puts the record in place; when it cannot be written, false with a message,
// and the old record is removed, so that the next call gets no number rather
// than this call's.
bool WriteRecord(const OwnPlace& place, const std::string& path, const LogPosition& position);
