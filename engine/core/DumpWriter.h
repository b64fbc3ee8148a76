#pragma once

#include <initializer_list>
#include <string>

namespace engine {

// What nodes write their fields into for the scene dump (SceneDump.h), so
// that node code knows nothing of the format it ends up in.
//
// Fields go into the current object. beginArray(name) opens a named array in
// it: element() adds plain numbers, beginObject() ... endObject() an object
// whose fields follow; endArray() closes the array.
class DumpWriter {
public:
    virtual ~DumpWriter() = default;

    virtual void field(const char* name, int value) = 0;
    virtual void field(const char* name, double value) = 0;
    virtual void field(const char* name, bool value) = 0;
    virtual void field(const char* name, const std::string& value) = 0;
    void field(const char* name, float value) { field(name, double(value)); }
    void field(const char* name, const char* value) { field(name, std::string(value)); }
    // A named array of numbers in one call.
    void numbers(const char* name, std::initializer_list<double> values) {
        beginArray(name);
        for (double v : values) element(v);
        endArray();
    }

    virtual void beginArray(const char* name) = 0;
    virtual void element(int value) = 0;
    virtual void element(double value) = 0;
    void element(float value) { element(double(value)); }
    virtual void beginObject() = 0;
    virtual void endObject() = 0;
    virtual void endArray() = 0;
};

}  // namespace engine
