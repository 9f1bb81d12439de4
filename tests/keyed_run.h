#ifndef KORVALE_TESTS_KEYED_RUN_H_
#define KORVALE_TESTS_KEYED_RUN_H_

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/program_runner.h"

namespace korvale {

// Runs a built program in directory with the given keys as its standard input.
inline ProgramResult runWithKeys(const std::string& program, const std::string& directory,
                                 std::string keys, std::vector<std::string> arguments = {},
                                 std::map<std::string, std::string> environment = {}) {
  ProgramRun job;
  job.program = program;
  job.arguments = std::move(arguments);
  job.directory = directory;
  job.environment = std::move(environment);
  job.input = std::move(keys);
  return runProgram(job);
}

// A complete setup dialogue that takes every default it can ("\r" is Enter).
inline const std::string kSetupDefaultKeys = "My Board\rjoe sysop\r\rn" + std::string(10, '\r') +
                                             "5" + "\r" + "\r\r\r" + "\r\r\r\r" + "nnnnn" + "n";

}  // namespace korvale

#endif  // KORVALE_TESTS_KEYED_RUN_H_
