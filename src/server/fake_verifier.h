#pragma once
// A stand-in for the game's replay, for the server's own tests and benchmarks: a record
// "fake-record score=S length=L frames=F ..." is accepted with those values (any other
// words are ignored, so tests make distinct records with a word of their own), and
// "fake-record refuse=WORD" is refused; "hang" and "crash" make the replay hang or abort,
// as a worker's failures. Anything else is refused as no record. Started only by
// --fake-verifier, which the server warns of.
#include <string>

#include "server/verdict.h"

namespace sc::server {

Verdict FakeVerify(const std::string& record, const ReplayLimits& limits);
std::optional<std::string> FakeRecordHash(const std::string& record, std::string& why);

}  // namespace sc::server
