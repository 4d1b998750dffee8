// The error every failing procedure throws: the procedure's name, which
// titles the message box, and the text shown in it. The event handler that
// started the operation catches it and shows it; callers in between let it
// pass, so a failure unwinds the whole operation.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace orvane {

// How the box that reports an error looks.
enum class MsgKind {
  Error,        // a failure: critical icon
  Warning,      // a validation refusal: exclamation icon
  Information,  // a note that stops nothing
  Question,     // a question to the user: question-mark icon
  Silent        // a cancelled dialog: the operation ends and nothing is shown
};

class OrvaneError : public std::runtime_error {
 public:
  OrvaneError(std::string procedure, std::string text, MsgKind kind = MsgKind::Error)
      : std::runtime_error(text),
        m_procedure(std::move(procedure)),
        m_text(std::move(text)),
        m_kind(kind) {}

  // Name of the procedure that failed; empty until the innermost procedure
  // that traps errors claims it (see Trap).
  const std::string& Procedure() const { return m_procedure; }
  const std::string& Text() const { return m_text; }
  MsgKind Kind() const { return m_kind; }

  void SetProcedure(std::string procedure) { m_procedure = std::move(procedure); }

 private:
  std::string m_procedure;
  std::string m_text;
  MsgKind m_kind;
};

// Throws a validation refusal titled with the procedure's name.
[[noreturn]] inline void Warn(const std::string& procedure, const std::string& text) {
  throw OrvaneError(procedure, text, MsgKind::Warning);
}

// Throws a failure titled with the procedure's name.
[[noreturn]] inline void Fail(const std::string& procedure, const std::string& text) {
  throw OrvaneError(procedure, text, MsgKind::Error);
}

// Throws the silent failure of a cancelled file or print dialog.
[[noreturn]] inline void Cancelled(const std::string& procedure) {
  throw OrvaneError(procedure, "Cancelled", MsgKind::Silent);
}

// Runs body as the procedure named `procedure`: a run-time error raised
// inside it without a procedure name (checked arithmetic, subscripts, file
// reads) is given this name, so the box is titled with the procedure where
// the error happened. Errors already named by an inner procedure pass as
// they are.
template <class Body>
decltype(auto) Trap(const char* procedure, Body&& body) {
  try {
    return body();
  } catch (OrvaneError& e) {
    if (e.Procedure().empty()) e.SetProcedure(procedure);
    throw;
  }
}

// Runs body now and returns what stopped it (nothing when it ended), for a
// caller that throws it later, where the result is asked for.
template <class Body>
std::exception_ptr KeepError(Body&& body) {
  try {
    body();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

}  // namespace orvane
