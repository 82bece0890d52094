# The second start: the layout saved is that of the columns a start makes, so it reads back
# without a word; the saved choice of the dimension column is kept, and there is no column "sq".
algebra a 1 2
display
