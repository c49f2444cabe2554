#include "ui/lists/umatrixvalue.h"

#include <cctype>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fhostclasses.h"
#include "ui/lists/umatrixview.h"

CM_REGISTER_CLASS(UMatrixCellModel, 0)
CM_REGISTER_CLASS(UPlugColDef, 0)
CM_REGISTER_CLASS(UPlugMatrixDef, 0)
CM_REGISTER_CLASS(UMatrixValue, 0)

namespace matrixvalue_detail {

// Components make matrix values through the host.
Orvantide::FUnknown* createMatrixValue()
{
    auto* value = new UMatrixValue;
    return value->getInterface();
}

[[maybe_unused]] const int32_t s_matrixvalueRegistration = registerStartupFunction(0, [] {
    (void)registerHostClass(FUID(0x41D044E8, 0x3C8641ED, 0x8C35949E, 0xA64E65FF), &createMatrixValue);
});

} // namespace matrixvalue_detail

// A model that answers nothing: subclasses give the cells.
int32_t UMatrixCellModel::getText(int32_t, const char*, std::string&) { return -1; }
int32_t UMatrixCellModel::setText(int32_t, const char*, const char*) { return -1; }
int32_t UMatrixCellModel::getFlag(int32_t, const char*, bool&) { return -1; }
int32_t UMatrixCellModel::setFlag(int32_t, const char*, bool) { return -1; }

// --- UPlugColDef

UPlugColDef::UPlugColDef(const char* name_, uint32_t flags_, int32_t width_, CmObject* picture_)
    : name(name_ ? name_ : ""), flags(flags_), width(width_), picture(Orvantide::IPtr<CmObject>::share(picture_))
{
}

// --- UPlugMatrixDef

UPlugMatrixDef::UPlugMatrixDef(const UPlugMatrixDef& other)
    : UMatrixDef(other), m_model(other.m_model), m_rowCount(other.m_rowCount)
{
    for (const auto& column : other.m_columns)
        m_columns.push_back(Orvantide::IPtr<UPlugColDef>::adopt(new UPlugColDef(*column)));
}

UPlugColDef* UPlugMatrixDef::addColumn(const char* name, uint32_t flags, int32_t width, CmObject* picture)
{
    m_columns.push_back(Orvantide::IPtr<UPlugColDef>::adopt(new UPlugColDef(name, flags, width, picture)));
    return m_columns.back().get();
}

int32_t UPlugMatrixDef::findColumn(const char* name) const
{
    if (!name)
        return -1;
    const auto same = [](const std::string& a, const char* b) {
        size_t i = 0;
        for (; i < a.size() && b[i]; ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        return i == a.size() && b[i] == 0;
    };
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (same(m_columns[i]->name, name))
            return static_cast<int32_t>(i);
    return -1;
}

UPlugColDef* UPlugMatrixDef::getColumn(int32_t index) const
{
    if (index < 0 || index >= countColumns())
        return nullptr;
    return m_columns[static_cast<size_t>(index)].get();
}

const char* UPlugMatrixDef::getText(int32_t row, const char* column)
{
    if (!m_model || m_model->getText(row, column, m_lastText) != 0)
        return nullptr;
    return m_lastText.c_str();
}

bool UPlugMatrixDef::setText(int32_t row, const char* column, const char* text)
{
    return m_model && m_model->setText(row, column, text) == 0;
}

bool UPlugMatrixDef::getFlag(int32_t row, const char* column)
{
    bool flag = false;
    return m_model && m_model->getFlag(row, column, flag) == 0 && flag;
}

bool UPlugMatrixDef::setFlag(int32_t row, const char* column, bool flag)
{
    return m_model && m_model->setFlag(row, column, flag) == 0;
}

void UPlugMatrixDef::setMatrixView(UMatrixView* view)
{
    UMatrixDef::setMatrixView(view);
    if (view)
        view->setRowCount(m_rowCount);
}

bool UPlugMatrixDef::selectRow(int32_t row)
{
    const bool accepted = UMatrixDef::selectRow(row);
    if (accepted && m_owner)
        m_owner->selectionChanged(row);
    return accepted;
}

// --- UMatrixValue

UMatrixValue::UMatrixValue() : m_definition(Orvantide::IPtr<UPlugMatrixDef>::adopt(new UPlugMatrixDef(this))) {}

UMatrixValue::UMatrixValue(const UMatrixValue& other)
    : UIntValue(other), m_definition(Orvantide::IPtr<UPlugMatrixDef>::adopt(new UPlugMatrixDef(*other.m_definition)))
{
    m_definition->setOwner(this);
}

UMatrixValue::~UMatrixValue()
{
    // A view may outlive us with its reference to the definition.
    m_definition->setOwner(nullptr);
}

int32_t UMatrixValue::getValue() const
{
    UMatrixView* view = m_definition->getMatrixView();
    return view ? view->getFirstSelectedRow() : 0;
}

void UMatrixValue::setValue(int32_t row)
{
    if (UMatrixView* view = m_definition->getMatrixView())
        view->selectRow(row);
}

void UMatrixValue::setRowCount(int32_t count)
{
    UMatrixView* view = m_definition->getMatrixView();
    if (count == getRowCount()) {
        if (view)
            view->redrawRow(-1);
        return;
    }
    m_definition->setStoredRowCount(count);
    if (view)
        view->setRowCount(m_definition->getStoredRowCount());
}

void UMatrixValue::showRow(int32_t row)
{
    if (UMatrixView* view = m_definition->getMatrixView())
        view->showCell(0, row);
}

void UMatrixValue::selectRow(int32_t row)
{
    UMatrixView* view = m_definition->getMatrixView();
    if (!view)
        return;
    if (row == -1)
        view->selectAll();
    else
        view->selectRow(row);
}

void UMatrixValue::deselectRow(int32_t row)
{
    UMatrixView* view = m_definition->getMatrixView();
    if (!view)
        return;
    if (row == -1)
        view->deselectAll();
    else
        view->deselectRow(row);
}

int32_t UMatrixValue::getRowCount() const
{
    UMatrixView* view = m_definition->getMatrixView();
    return view ? view->getRowCount() : m_definition->getStoredRowCount();
}

bool UMatrixValue::isRowSelected(int32_t row) const
{
    UMatrixView* view = m_definition->getMatrixView();
    return view && view->isRowSelected(row);
}

int32_t UMatrixValue::getSelectedRow() const
{
    UMatrixView* view = m_definition->getMatrixView();
    return view ? view->getFirstSelectedRow() : -1;
}

void UMatrixValue::selectionChanged(int32_t row)
{
    m_value = row;
    changed(kMessageChanged);
}
