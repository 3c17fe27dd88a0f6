"""The package's stubs (__init__.pyi) are the module: the same public names both ways, and
for every function and method the same parameters, kinds and defaults as it accepts."""

import ast
import inspect
import os
import re
import types

import pytest

import quillora

STUBS = ast.parse(open(os.path.join(os.path.dirname(quillora.__file__), "__init__.pyi"),
                       encoding="utf-8").read())


def stub_names(body):
    names = {}
    for node in body:
        if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            names[node.name] = node
        elif isinstance(node, ast.AnnAssign):
            names[node.target.id] = node
        elif isinstance(node, ast.Assign):
            for target in node.targets:
                names[target.id] = node
    return {name: node for name, node in names.items()
            if not name.startswith("_") or name.endswith("__")}


def module_names():
    names = set()
    for name, value in vars(quillora).items():
        if name.startswith("_") or isinstance(value, types.ModuleType):
            continue
        # What the package only imported for itself (typing.NamedTuple) is not its own.
        if getattr(value, "__module__", "quillora").startswith("quillora"):
            names.add(name)
    return names | {"__version__"}


def stub_parameters(function):
    """(name, kind, default) of each parameter a stub declares."""
    arguments = function.args
    shown = []
    positional = arguments.posonlyargs + arguments.args
    defaults = [None] * (len(positional) - len(arguments.defaults)) + arguments.defaults
    for k, (argument, default) in enumerate(zip(positional, defaults)):
        kind = "positional-only" if k < len(arguments.posonlyargs) else "positional"
        shown.append((argument.arg, kind, ast.unparse(default) if default else None))
    for argument, default in zip(arguments.kwonlyargs, arguments.kw_defaults):
        shown.append((argument.arg, "keyword-only", ast.unparse(default) if default else None))
    return shown


KINDS = {inspect.Parameter.POSITIONAL_ONLY: "positional-only",
         inspect.Parameter.POSITIONAL_OR_KEYWORD: "positional",
         inspect.Parameter.KEYWORD_ONLY: "keyword-only"}


def module_parameters(function):
    """(name, kind, default) of each parameter `function` takes; for a compiled method, from the
    signature line pybind11 writes into its docstring."""
    try:
        signature = inspect.signature(function)
    except ValueError:
        line = function.__doc__.splitlines()[0]
        inside = re.fullmatch(r"\w+\((.*)\) -> .*", line).group(1)
        shown = []
        for part in filter(None, (p.strip() for p in inside.split(","))):
            name, _, rest = part.partition(":")
            default = rest.partition("=")[2].strip() or None
            shown.append((name.strip(), "positional", default))
        return shown
    return [(p.name, KINDS[p.kind], None if p.default is p.empty else repr(p.default))
            for p in signature.parameters.values()]


def test_public_names_both_ways():
    assert set(stub_names(STUBS.body)) == module_names()
    assert set(quillora.__all__) | {"__version__"} == module_names()


FUNCTIONS = [name for name, node in stub_names(STUBS.body).items()
             if isinstance(node, ast.FunctionDef)]


@pytest.mark.parametrize("name", FUNCTIONS)
def test_function_parameters(name):
    assert stub_parameters(stub_names(STUBS.body)[name]) == \
        module_parameters(getattr(quillora, name))


CLASSES = [name for name, node in stub_names(STUBS.body).items() if isinstance(node, ast.ClassDef)]


@pytest.mark.parametrize("name", CLASSES)
def test_class_members(name):
    stub = stub_names(STUBS.body)[name]
    actual = getattr(quillora, name)
    stub_bases = [ast.unparse(base) for base in stub.bases]
    members = stub_names(stub.body)
    if stub_bases == ["NamedTuple"]:
        assert list(members) == list(actual._fields)
        for field, node in members.items():
            annotation = actual.__annotations__[field]
            shown = annotation.__name__ if isinstance(annotation, type) else repr(annotation)
            assert ast.unparse(node.annotation) == shown, field
        return
    # The extension's own class under Restyler is the package's business.
    assert stub_bases == [b.__name__ for b in actual.__bases__ if not b.__name__.startswith("_")]
    public = {m for m in vars(actual) if not m.startswith("_")}
    for base in actual.__mro__[1:]:
        if base.__module__.startswith("quillora"):
            public |= {m for m in vars(base) if not m.startswith("_")}
    assert set(members) - {"__init__"} == public
    for member, node in members.items():
        assert stub_parameters(node) == module_parameters(getattr(actual, member)), member
