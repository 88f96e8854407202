// Root of the engine's class tree.
//
// Every engine class derives from Object and reports its exact class name at run time
// (for example "CArticWrkEvnt"). Loaders, printers and dispatch compare that name as text.
// Declare the query in a class with QV_DECLARE_CLASS(ClassName).
#pragma once

namespace qv {

class Archive;

class Object {
public:
    virtual ~Object() = default;

    // The exact class name of the most derived class.
    virtual const char* GetRuntimeClassName() const = 0;

    // Store or load the object; the root stores nothing.
    virtual void Serialize(Archive&) {}

protected:
    Object() = default;
    Object(const Object&) = default;
    Object& operator=(const Object&) = default;
};

} // namespace qv

#define QV_DECLARE_CLASS(ClassName) \
public: \
    const char* GetRuntimeClassName() const override { return #ClassName; } \
    static constexpr const char* StaticClassName() { return #ClassName; } \
private:
