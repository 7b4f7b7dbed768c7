# cmake -DMESSAGES=<file.mc> -DOUTPUT=<header> -P GenerateCatalogue.cmake
# The message file as a C++ header for the code that runs on every platform: one constant per
# message (its identifier as the message table has it, severity bits included) and its text as
# FormatMessage finds it before the inserts are put in (each line of the file ends in CR LF).
set(severity_bits_Success 0x0)
set(severity_bits_Informational 0x4)
set(severity_bits_Warning 0x8)
set(severity_bits_Error 0xC)

file(READ ${MESSAGES} content)
# Semicolons would split CMake's lists.
string(REPLACE ";" "@SEMICOLON@" content "${content}")
string(REPLACE "\r" "" content "${content}")
string(REPLACE "\n" ";" lines "${content}")

set(constants "")
set(entries "")
set(in_text OFF)
foreach(line IN LISTS lines)
  if(in_text)
    if(line STREQUAL ".")
      set(in_text OFF)
      string(APPEND entries "    {Message::${name}, L\"${text}\"},\n")
      continue()
    endif()
    string(REPLACE "@SEMICOLON@" ";" line "${line}")
    string(REPLACE "\\" "\\\\" line "${line}")
    string(REPLACE "\"" "\\\"" line "${line}")
    string(APPEND text "${line}\\r\\n")
  elseif(line MATCHES "^MessageId=([0-9]+)")
    set(id ${CMAKE_MATCH_1})
  elseif(line MATCHES "^Severity=([A-Za-z]+)")
    set(severity ${severity_bits_${CMAKE_MATCH_1}})
  elseif(line MATCHES "^SymbolicName=([A-Za-z0-9_]+)")
    set(name ${CMAKE_MATCH_1})
  elseif(line MATCHES "^Language=")
    set(in_text ON)
    set(text "")
    math(EXPR value "(${severity} << 28) | ${id}" OUTPUT_FORMAT HEXADECIMAL)
    string(APPEND constants "    ${name} = ${value}u,\n")
  endif()
endforeach()

file(WRITE ${OUTPUT}.new
"// Made by catalogue/GenerateCatalogue.cmake from catalogue/BrevonMessages.mc: do not edit.
#pragma once
#include <cstdint>

namespace brevon::catalogue {

enum class Message : std::uint32_t {
${constants}};

struct CatalogueEntry {
    Message id;
    const wchar_t* text;
};

inline constexpr CatalogueEntry kCatalogue[] = {
${entries}};

}  // namespace brevon::catalogue
")
# Unchanged output keeps its time, so that nothing rebuilds for it.
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
