// CObject with run-time class records (the framework's IsKindOf and dynamic creation), and the diagnostic macros.
#pragma once

#include <cassert>
#include <cstring>

#include "platform/base/Win32Types.h"

class CObject;

// One static record per class; the links to the base records form the chain from a class up to its
// ancestors.
struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;
    CObject* (*m_pfnCreateObject)();
    // A function rather than a stored record address, so the base is looked up when asked for.
    CRuntimeClass* (*m_pfnGetBaseClass)();

    // Null for classes set up with IMPLEMENT_DYNAMIC, which stores no creator.
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    bool IsDerivedFrom(const CRuntimeClass* base) const;
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual CRuntimeClass* GetRuntimeClass() const;
    bool IsKindOf(const CRuntimeClass* cls) const;
    static CRuntimeClass* GetThisClass();
    static CRuntimeClass classCObject;

protected:
    CObject() = default;
};

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

// Leaves the access level at public, so members declared after it need their own specifier.
#define DECLARE_DYNAMIC(class_name)                      \
public:                                                  \
    static CRuntimeClass class##class_name;              \
    static CRuntimeClass* GetThisClass();                \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();

// Defines a static member, so it belongs in one source file, where the class is complete because
// of sizeof.
#define VORBEL_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, create)                     \
    CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int>(sizeof(class_name)), \
                                                   schema, create, &base_class_name::GetThisClass};   \
    CRuntimeClass* class_name::GetThisClass() { return &class_name::class##class_name; }              \
    CRuntimeClass* class_name::GetRuntimeClass() const { return &class_name::class##class_name; }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    VORBEL_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

// The class needs a default constructor; the object comes from plain new.
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                         \
    CObject* class_name::CreateObject() { return new class_name; }               \
    VORBEL_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

// Evaluates object up to three times, so pass an expression without side effects. A null object
// gives null.
#define DYNAMIC_DOWNCAST(class_name, object) \
    ((object) && (object)->IsKindOf(RUNTIME_CLASS(class_name)) ? static_cast<class_name*>(object) : nullptr)

// No run-time check: the caller must already know the type.
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))

#ifndef ASSERT
// The argument is dropped and never evaluated, so it must not do needed work.
#define ASSERT(f) ((void)0)
#endif
#ifndef VERIFY
// Unlike ASSERT, this still evaluates its argument.
#define VERIFY(f) ((void)(f))
#endif
#ifndef ASSERT_VALID
#define ASSERT_VALID(p) ((void)0)
#endif
#ifndef TRACE
#define TRACE(...) ((void)0)
#endif
#ifndef UNUSED_ALWAYS
#define UNUSED_ALWAYS(x) ((void)(x))
#endif
#ifndef afx_msg
#define afx_msg
#endif
#ifndef AFX_INLINE
#define AFX_INLINE inline
#endif
#ifndef PASCAL
#define PASCAL
#endif
