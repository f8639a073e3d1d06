#pragma once
// Sequences that must run to their end (the opening and closing sequences)
// pass failed steps over and report the first failure once at the end, by its
// number and description. A step fails by throwing; a std::system_error keeps
// its error number.

#include <QString>
#include <exception>
#include <system_error>

namespace mivola::platform {

class ErrTrap {
public:
    template <class Step>
    void step(Step&& s) noexcept {
        try {
            s();
        } catch (const std::system_error& e) {
            note(e.code().value(), QString::fromLocal8Bit(e.code().message().c_str()));
        } catch (const std::exception& e) {
            note(0, QString::fromLocal8Bit(e.what()));
        } catch (...) {
            note(0, QStringLiteral("unknown failure"));
        }
    }
    // Keeps the first failure only.
    void note(int number, const QString& description) {
        if (failed_) return;
        failed_ = true;
        number_ = number;
        description_ = description;
    }
    bool failed() const { return failed_; }
    int number() const { return number_; }
    const QString& description() const { return description_; }

private:
    bool failed_ = false;
    int number_ = 0;
    QString description_;
};

}  // namespace mivola::platform
