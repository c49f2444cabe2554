#include "files/filter/uconverter.h"

#include <algorithm>

#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/startup/finitializer.h"
#include "foundation/startup/fterminator.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_CLASS(UConverter, 0)

UConverter::UConverter()
{
    if (!s_instance) {
        s_instance = this;
        setObjectExporter(this);
    }
    auto text = Orvantide::IPtr<UTextFilter>::adopt(new UTextFilter);
    (void)addFileFilter(text.get());
}

UConverter::~UConverter()
{
    if (s_instance == this) {
        s_instance = nullptr;
        if (getObjectExporter() == this)
            setObjectExporter(nullptr);
    }
    for (UFileFilter* filter : m_fileFilters)
        filter->release();
    for (UObjectFilter* filter : m_objectFilters)
        filter->release();
}

bool UConverter::addFileFilter(UFileFilter* filter)
{
    if (!filter || std::find(m_fileFilters.begin(), m_fileFilters.end(), filter) != m_fileFilters.end())
        return false;
    filter->addRef();
    m_fileFilters.push_back(filter);
    return true;
}

bool UConverter::removeFileFilter(UFileFilter* filter)
{
    auto it = std::find(m_fileFilters.begin(), m_fileFilters.end(), filter);
    if (it == m_fileFilters.end())
        return false;
    m_fileFilters.erase(it);
    filter->release();
    return true;
}

bool UConverter::addObjectFilter(UObjectFilter* filter)
{
    if (!filter || std::find(m_objectFilters.begin(), m_objectFilters.end(), filter) != m_objectFilters.end())
        return false;
    filter->addRef();
    m_objectFilters.push_back(filter);
    return true;
}

bool UConverter::removeObjectFilter(UObjectFilter* filter)
{
    auto it = std::find(m_objectFilters.begin(), m_objectFilters.end(), filter);
    if (it == m_objectFilters.end())
        return false;
    m_objectFilters.erase(it);
    filter->release();
    return true;
}

UFileFilter* UConverter::findFileFilterByClass(const char* className, const FFileType* fileType) const
{
    if (!className && !fileType)
        return nullptr;
    for (UFileFilter* filter : m_fileFilters) {
        if (className && !cmClassNameEquals(filter->getObjectClass(), className))
            continue;
        if (fileType && !filter->getFileType().isSameType(*fileType))
            continue;
        return filter;
    }
    return nullptr;
}

UFileFilter* UConverter::findFileFilterForObject(const CmObject* object, const FFileType* fileType) const
{
    if (!object && !fileType)
        return nullptr;
    for (UFileFilter* filter : m_fileFilters) {
        if (object && !filter->handles(object))
            continue;
        if (fileType && !filter->getFileType().isSameType(*fileType))
            continue;
        return filter;
    }
    return nullptr;
}

bool UConverter::objectFilterMatches(const UObjectFilter& filter, const CmObject* object, const char* typeName) const
{
    if (!object->isClass(filter.getSourceClass()))
        return false;
    const CmClassDictionary* classes = CmClassDictionary::instance();
    const CmClassInfo* target = classes ? classes->findClass(filter.getTargetType()) : nullptr;
    if (!target || !target->isA(typeName))
        return false;
    return filter.accepts(object);
}

UObjectFilter* UConverter::findObjectFilter(const CmObject* object, const char* typeName) const
{
    if (!object || !typeName)
        return nullptr;
    for (UObjectFilter* filter : m_objectFilters)
        if (objectFilterMatches(*filter, object, typeName))
            return filter;
    return nullptr;
}

bool UConverter::canConvert(const CmObject* object, const char* typeName) const
{
    return findObjectFilter(object, typeName) != nullptr;
}

Orvantide::IPtr<CmObject> UConverter::convert(CmObject* object, const char* typeName)
{
    if (!object || !typeName)
        return {};
    // A filter may remove filters while it converts: walk a held copy.
    std::vector<Orvantide::IPtr<UObjectFilter>> filters;
    for (UObjectFilter* filter : m_objectFilters)
        filters.push_back(Orvantide::IPtr<UObjectFilter>::share(filter));
    for (auto& filter : filters) {
        if (!objectFilterMatches(*filter, object, typeName))
            continue;
        if (auto result = filter->convert(object))
            return result;
    }
    return {};
}

bool UConverter::writeObject(CmObject* object, FStream& context)
{
    UFileFilter* filter = findFileFilterForObject(object, &context.getFileType());
    if (!object || !filter || !filter->canWrite())
        return false;
    auto held = Orvantide::IPtr<UFileFilter>::share(filter);
    FStream* previous = filter->getContext();
    filter->setContext(&context);
    const bool written = filter->write(object);
    filter->setContext(previous);
    return written;
}

Orvantide::IPtr<CmObject> UConverter::readObject(FStream& context, const char* className)
{
    const CmClassDictionary* classes = CmClassDictionary::instance();
    if (!className || !classes)
        return {};
    auto object = classes->createObject(className);
    UFileFilter* filter = findFileFilterByClass(className, &context.getFileType());
    if (!object || !filter || !filter->canRead())
        return {};
    auto held = Orvantide::IPtr<UFileFilter>::share(filter);
    FStream* previous = filter->getContext();
    filter->setContext(&context);
    const bool read = filter->read(object.get());
    filter->setContext(previous);
    return read ? object : Orvantide::IPtr<CmObject>{};
}

bool UConverter::canWriteObject(const CmObject* object, const FFileType* fileType) const
{
    const UFileFilter* filter = findFileFilterForObject(object, fileType);
    return object && filter && filter->canWrite();
}

bool UConverter::canTransferObject(bool read, const CmObject* object, const FFileType& fileType) const
{
    const UFileFilter* filter = findFileFilterForObject(object, &fileType);
    return filter && (read ? filter->canRead() : filter->canWrite());
}

std::vector<FFileType> UConverter::typesFor(const CmObject* object) const
{
    std::vector<FFileType> types;
    if (!object)
        return types;
    for (const UFileFilter* filter : m_fileFilters) {
        if (!filter->canWrite() || !filter->handles(object))
            continue;
        const FFileType& type = filter->getFileType();
        if (std::none_of(types.begin(), types.end(), [&](const FFileType& t) { return t.isSameType(type); }))
            types.push_back(type);
    }
    return types;
}

// The program's converter lives from the start-up step to the terminators.
namespace uconverter_startup {

Orvantide::IPtr<UConverter>& programConverter()
{
    static Orvantide::IPtr<UConverter> s_converter;
    return s_converter;
}

bool makeProgramConverter()
{
    if (!programConverter())
        programConverter() = Orvantide::IPtr<UConverter>::adopt(new UConverter);
    return true;
}

bool releaseProgramConverter()
{
    programConverter() = nullptr;
    return true;
}

const FInitializer s_converterStartup(&makeProgramConverter, "UConverter");
const FTerminator s_converterShutdown(&releaseProgramConverter, "UConverter");

} // namespace uconverter_startup
