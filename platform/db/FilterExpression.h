#pragma once
// The dataset filter language: comparisons of fields with literals or other fields
// (=, <>, <, <=, >, >=), LIKE with % and _, IN (...), IS [NOT] NULL, AND, OR, NOT and
// parentheses. Names are bare or in brackets ([Order date]); texts are in single quotes with ''
// for a quote. A text ending in * matches every value that starts with it, unless partial
// compare is switched off. A comparison with a null value is false. Parentheses and NOTs nest
// at most 200 deep; chains of AND and OR may be as long as the text.

#include "platform/db/DBTypes.h"

#include <functional>
#include <memory>

class TField;

class TFilterExpression
{
public:
    // Parses; raises EDatabaseError with the position of a syntax error.
    explicit TFilterExpression(const QString &text);
    ~TFilterExpression();

    // Resolves the field names and converts the literals to the types of the fields they
    // are compared with; raises when a field is missing or a literal does not convert.
    void Bind(const std::function<TField *(const QString &name)> &findField,
              TFilterOptions options);
    bool Evaluate(const TRowValues &row) const;

    struct Node;

private:
    std::unique_ptr<Node> FRoot;
};
