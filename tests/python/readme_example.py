import quillora

print(quillora.restyle("Hello, World!", style="bold"))
print(quillora.restyle("Hello, World!", style=["italic", "underline"]))
print(quillora.restyle("Hello, World!", alphabet="circled", ignore_case=True))
print(quillora.plain("𝐇𝐞𝐥𝐥𝐨, 𝐖𝐨𝐫𝐥𝐝!"))

# Made once, then fed a text in pieces: the same as one call.
upside_down = quillora.Restyler(style="upside-down")
print(upside_down.feed("Hello, ") + upside_down.feed("World!") + upside_down.finish())

try:
    quillora.restyle("Hello", style="bodl")
except ValueError as error:
    print(error)
