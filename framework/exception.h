// framework/exception.h: the framework's error type.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace Norvane {

// Raised by framework code; `inner()` carries the error that caused it, when there was one.
class NorvaneFrameworkException : public std::exception {
 public:
  NorvaneFrameworkException() = default;
  explicit NorvaneFrameworkException(std::string message) : message_(std::move(message)) {}
  NorvaneFrameworkException(std::string message, std::exception_ptr inner)
      : message_(std::move(message)), inner_(std::move(inner)) {}

  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const { return message_; }
  const std::exception_ptr& inner() const { return inner_; }

 private:
  std::string message_;
  std::exception_ptr inner_;
};

}  // namespace Norvane
