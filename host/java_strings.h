#pragma once
// What the host's Java side needs to call the library's JNI entries that take only text and
// numbers: a JNI environment whose one service is reading the strings it made (every other
// function of its table is absent), and those strings. The entries the host calls this way ask
// nothing else of the environment.

#include <jni.h>

#include <deque>
#include <string>

namespace host {

class JavaStrings {
public:
    JavaStrings();
    JavaStrings(const JavaStrings&) = delete;
    JavaStrings& operator=(const JavaStrings&) = delete;

    JNIEnv* env() { return &env_; }
    // A Java string of the text, valid while this object lives.
    jstring text(const std::string& value);

private:
    JNINativeInterface_ functions_{};
    JNIEnv env_{};
    std::deque<std::string> texts_;  // a deque: the strings never move
};

}  // namespace host
